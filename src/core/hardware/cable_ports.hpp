#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hardware/port_access.hpp"

namespace vertanum::hardware {

// Every kind of cable in one list of ports, numbered from 1: the parallel ports first (so that
// a number chosen before there were other cables still names the same port), then the GPIO
// cables, then the USB cables. Selecting a port lets go of whatever another kind held.
class CablePorts : public PortBackend {
  public:
    // `problems`: what was found wrong before the kinds were made (the cable file).
    CablePorts(std::vector<std::unique_ptr<PortBackend>> kinds, std::vector<std::string> problems);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::int16_t PortCount() override;
    void SelectPort(std::uint8_t number) override;
    std::uint16_t BaseAddress() override;
    void Init() override;
    void SetPin(std::uint8_t pin, bool level) override;
    bool GetPin(std::uint8_t pin) override;
    std::vector<std::string> Problems() const override;
    std::string SelectedPortProblem() override;
    void LetGo() override;
    std::string PortName() override;
    std::string PortKey() override;
    std::string PortDescription() override;
    SpiBytePath* BytePath() override;

  private:
    PortBackend* Selected() { return selected_ >= 0 ? kinds_[selected_].get() : nullptr; }

    std::vector<std::unique_ptr<PortBackend>> kinds_;
    std::vector<std::string> problems_;
    std::vector<std::int16_t> counts_;  // as the last count found them
    bool open_ = false;
    std::ptrdiff_t selected_ = -1;
};

// The parallel ports, the GPIO cables of the cable file at `cable_file` and the FTDI devices.
std::unique_ptr<PortBackend> MakeCablePorts(const std::string& cable_file);

struct PortListing {
    int number = 0;    // as SetLPTNumber takes it
    std::string name;  // as GetPortName gives it
    std::string key;   // as GetPortKey gives it
};

// The ports of the bound library, counted afresh; the last one listed stays selected.
std::vector<PortListing> ListPorts();
// The number of the port with this key, or 0 when none has it now.
int FindPort(const std::string& key);

}  // namespace vertanum::hardware
