#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hardware/port_access.hpp"

namespace vertanum::hardware {

// The few system calls the ppdev backend makes, so that it can be tried without a port.
class PpdevSystem {
  public:
    virtual ~PpdevSystem() = default;
    // Names of the parallel-port devices in /dev ("parport0", …), in any order.
    virtual std::vector<std::string> ListDevices() = 0;
    // A descriptor, or minus the errno value.
    virtual int Open(const std::string& path) = 0;
    virtual void Close(int fd) = 0;
    // 0, or minus the errno value.
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual std::optional<std::string> ReadText(const std::string& path) = 0;
};

std::unique_ptr<PpdevSystem> MakeLinuxPpdevSystem();

// The parallel ports of a Linux machine through /dev/parportN; port number N + 1 is always
// /dev/parportN, also while some of them cannot be opened, so that a stored choice never comes to
// name another port after a change of permissions. Selecting a port claims nothing:
// it is claimed the first time its pins are used, and only when no other driver holds it (the
// kernel would make the claim wait until the holder lets go). The data register is kept in
// memory, so one pin change is one register write and the levels set while no port is claimed
// reach the port as soon as it is.
class PpdevBackend : public PortBackend {
  public:
    explicit PpdevBackend(std::unique_ptr<PpdevSystem> system);
    ~PpdevBackend() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::int16_t PortCount() override { return static_cast<std::int16_t>(ports_.size()); }
    void SelectPort(std::uint8_t number) override;
    std::uint16_t BaseAddress() override;
    void Init() override;
    void SetPin(std::uint8_t pin, bool level) override;
    bool GetPin(std::uint8_t pin) override;
    std::vector<std::string> Problems() const override { return problems_; }
    std::string SelectedPortProblem() override;
    // Releases the claim (a printer may print again) and forgets a refused one, so that the next
    // use tries afresh; the levels stay in memory and return with the next claim.
    void LetGo() override;

  private:
    struct Port {
        std::string name;  // "parport0"
        int fd = -1;
        // Why it cannot be used now (not openable, not there, held by another driver).
        std::string problem;
    };
    void Release();
    // The selected port, claimed now if it was not yet; nullptr when it may not be claimed.
    Port* ClaimSelected();
    bool IsClaimed() const { return claimed_ >= 0 && claimed_ == selected_; }
    void WriteData(Port& port);
    // Keeps one sentence per port about why it could not be claimed.
    void SetClaimProblem(Port& port, const std::string& text);

    std::unique_ptr<PpdevSystem> system_;
    bool open_ = false;
    std::vector<Port> ports_;
    std::vector<std::string> problems_;
    int selected_ = -1;
    int claimed_ = -1;
    // A claim of the selected port was refused; tried again after the next selection or LetGo.
    bool claim_refused_ = false;
    unsigned char data_ = 0;
};

std::unique_ptr<PortBackend> MakePpdevBackend();

}  // namespace vertanum::hardware
