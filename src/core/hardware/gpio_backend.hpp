#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hardware/cable_definition.hpp"
#include "hardware/port_access.hpp"

namespace vertanum::hardware {

struct GpioChipInfo {
    std::string name;   // "gpiochip0"
    std::string label;  // "pinctrl-bcm2711"
    unsigned lines = 0;
};

// The few calls of the GPIO character device library the GPIO cable makes, so that it can be
// tried without a board. Handles are small numbers of the library's own; errors are minus errno.
class GpioLibrary {
  public:
    virtual ~GpioLibrary() = default;
    // Why the library cannot be used at all; empty when it can.
    virtual std::string Unavailable() const = 0;
    // The chip as the user names it: a path, a name, a label or a number.
    virtual int OpenChip(const std::string& chip, GpioChipInfo& info) = 0;
    virtual void CloseChip(int chip) = 0;
    // One line of an open chip, as an output at `level` or as an input.
    virtual int RequestLine(int chip, unsigned offset, bool output, bool level) = 0;
    virtual void ReleaseLine(int line) = 0;
    virtual int SetValue(int line, bool level) = 0;
    // 0 or 1, or minus errno.
    virtual int GetValue(int line) = 0;
};

// libgpiod, opened at run time.
std::unique_ptr<GpioLibrary> MakeLibgpiodLibrary();

// The consumer name the lines carry while the cable holds them (gpioinfo shows it).
inline constexpr const char* kGpioConsumer = "vertanum";

// The GPIO cables of the user's cable file, one port each. Like a parallel port, a cable's lines
// are requested the first time its pins are used and given back by LetGo; every SetPin is one
// line write, so every sequence runs on it unchanged. A loop-back sense line wired nowhere
// answers the level of its drive line: a board without the loop-back passes the cable check.
class GpioBackend : public PortBackend {
  public:
    GpioBackend(std::vector<CableEntry> cables, std::unique_ptr<GpioLibrary> library);
    ~GpioBackend() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::int16_t PortCount() override { return static_cast<std::int16_t>(ports_.size()); }
    void SelectPort(std::uint8_t number) override;
    std::uint16_t BaseAddress() override { return 0; }
    void Init() override {}
    void SetPin(std::uint8_t pin, bool level) override;
    bool GetPin(std::uint8_t pin) override;
    std::vector<std::string> Problems() const override { return problems_; }
    void LetGo() override;
    std::string PortName() override;
    std::string PortKey() override;

  private:
    struct Port {
        CableEntry cable;
        GpioChipInfo info;
        int chip = -1;
        std::array<int, kCableLineCount> handles{};  // -1 while not requested
    };
    Port* Claimed();
    void Release();
    void SetProblem(const Port& port, const std::string& text);

    std::vector<CableEntry> cables_;
    std::unique_ptr<GpioLibrary> library_;
    bool open_ = false;
    std::vector<Port> ports_;
    std::vector<std::string> problems_;
    int selected_ = -1;
    int claimed_ = -1;
    bool claim_refused_ = false;
    std::uint8_t data_ = 0;  // what the program drives on pins 2 to 9, bit 0 for pin 2
};

}  // namespace vertanum::hardware
