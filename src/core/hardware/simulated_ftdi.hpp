#pragma once

#include <memory>
#include <optional>

#include "hardware/clock.hpp"
#include "hardware/ftdi_backend.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::hardware {

// An FTDI device whose bit-bang pins are wired to the simulated cable: every state sent is put
// on the cable's pins one line at a time, in the order of the connector's pins, and every sample
// is the cable's lines as they are just before. So whatever the byte path makes of the link's
// bytes meets the simulated chip as pin changes, exactly as a parallel port's would.
class SimulatedFtdiLibrary : public FtdiLibrary {
  public:
    SimulatedFtdiLibrary(std::unique_ptr<SimulatedCable> cable, CableDefinition wiring);

    SimulatedCable& Cable() { return *cable_; }
    std::uint64_t StatesSent() const { return states_; }
    static FtdiDeviceInfo Device() { return {kFt232rProduct, "SIM00001", "Simulated FT232R"}; }

    std::string Unavailable() const override { return {}; }
    std::vector<FtdiDeviceInfo> List(std::vector<std::string>&) override { return {Device()}; }
    int Open(const FtdiDeviceInfo& device, std::uint8_t outputs) override;
    void Close() override { open_ = false; }
    int Transfer(std::span<const std::uint8_t> states, std::span<std::uint8_t> samples) override;
    std::string LastError() const override { return {}; }

  private:
    std::uint8_t Pins();
    void Put(std::uint8_t state);

    std::unique_ptr<SimulatedCable> cable_;
    CableDefinition wiring_;
    bool open_ = false;
    std::uint8_t outputs_ = 0;
    std::uint64_t states_ = 0;
};

// A simulated bench as SimulationSession makes it, with the cable reached through an FTDI
// device on `wiring`: a virtual clock made current, the USB cable bound as the only port, its
// driver open.
class FtdiSimulationSession {
  public:
    FtdiSimulationSession(std::optional<ChipType> type, ChipFaults faults = {},
                          CableOptions options = {},
                          CableDefinition wiring = CableDefinition::LptWiring());
    ~FtdiSimulationSession();
    FtdiSimulationSession(const FtdiSimulationSession&) = delete;
    FtdiSimulationSession& operator=(const FtdiSimulationSession&) = delete;

    VirtualClock& Clock() { return clock_; }
    SimulatedCable& Cable() { return library_->Cable(); }
    SimulatedChip& Chip() { return *library_->Cable().Chip(); }
    FtdiBackend& Backend() { return *backend_; }
    SimulatedFtdiLibrary& Library() { return *library_; }

  private:
    VirtualClock clock_;
    ScopedClock scoped_clock_;
    SimulatedFtdiLibrary* library_ = nullptr;
    FtdiBackend* backend_ = nullptr;
    std::optional<ScopedPortLibrary> binding_;
};

}  // namespace vertanum::hardware
