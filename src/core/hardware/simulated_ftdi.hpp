#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "hardware/clock.hpp"
#include "hardware/ftdi_backend.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::hardware {

// One vendor request libftdi makes of the chip (bRequest, wValue, wIndex).
struct FtdiRequest {
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    bool operator==(const FtdiRequest&) const = default;
};
inline constexpr std::uint8_t kSioReset = 0x00;
inline constexpr std::uint8_t kSioSetBaudrate = 0x03;
inline constexpr std::uint8_t kSioSetLatency = 0x09;
inline constexpr std::uint8_t kSioSetBitmode = 0x0B;

// One exchange as libftdi 1.5 carries it over the USB: the bytes out in libusb transfers of its
// write chunk size, the answers in packets of the bus's size that each begin with the chip's two
// modem-status bytes (libftdi strips them), and the time the chip spent on it.
struct FtdiExchange {
    std::size_t out = 0;
    std::size_t in = 0;
    std::uint64_t write_transfers = 0;
    std::uint64_t read_packets = 0;
    double cable_us = 0.0;
};
// The bulk packet of a full-speed device (FT232R) and of a high-speed one (the H series).
inline constexpr std::size_t kFullSpeedPacket = 64;
inline constexpr std::size_t kHighSpeedPacket = 512;
inline constexpr std::size_t kModemStatusBytes = 2;

// An FTDI device as libftdi 1.5 drives it, its pins wired to the simulated cable. Mode and rate
// go out as libftdi's vendor requests; in synchronous bit-bang every byte is a state held one
// state period of the virtual clock (16 × the baud rate the divisor gives), each sample the pins
// just before it; in MPSSE the engine's commands are run, SCK moving half a period (of its
// divisor) at a time. So the simulated chip meets the phases a real cable would make.
class SimulatedFtdiLibrary : public FtdiLibrary {
  public:
    SimulatedFtdiLibrary(std::unique_ptr<SimulatedCable> cable, CableDefinition wiring,
                         FtdiDeviceInfo device = Ft232r(), FtdiChip chip = FtdiChip::Ft232r);

    static FtdiDeviceInfo Ft232r() {
        return {kFt232rProduct, "SIM00001", "Simulated FT232R", 0, {}};
    }
    static FtdiDeviceInfo Ft232h() {
        return {kFt232hProduct, "SIM00002", "Simulated FT232H", 0, {}};
    }

    SimulatedCable& Cable() { return *cable_; }
    std::uint64_t StatesSent() const { return states_; }
    const std::vector<FtdiRequest>& Requests() const { return requests_; }
    const std::vector<std::uint8_t>& Written() const { return written_; }
    const std::vector<FtdiExchange>& Exchanges() const { return exchanges_; }
    std::uint8_t Mode() const { return mode_; }
    // The pins the chip drives now (a set bit drives); as a serial port, TXD, RTS# and DTR#.
    // Closing the device changes none of them.
    std::uint8_t Driven() const;
    // The shortest time SCK stayed at one level, in microseconds of the virtual clock; and the
    // number of SCK edges seen.
    double ShortestSckPhase() const { return shortest_phase_us_; }
    std::uint64_t SckEdges() const { return sck_edges_; }
    void SetOpenError(int error) { open_error_ = error; }
    // The device is pulled out once this many bytes have been sent to it: the exchange that
    // would carry more fails as libftdi's does on a vanished device (none of it reaches the
    // chip), and every call after it.
    void UnplugAfterBytes(std::uint64_t bytes) { unplug_after_ = bytes; }

    std::string Unavailable() const override { return {}; }
    std::vector<FtdiDeviceInfo> List(std::vector<std::string>&) override { return {device_}; }
    int Open(const FtdiDeviceInfo& device) override;
    FtdiChip Chip() const override { return open_ ? chip_ : FtdiChip::Other; }
    int SetBitmode(std::uint8_t outputs, std::uint8_t mode) override;
    int SetBaudrate(int rate) override;
    int SetLatencyTimer(std::uint8_t milliseconds) override;
    int Purge() override;
    int Transfer(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) override;
    void Close() override { open_ = false; }
    std::string LastError() const override { return {}; }

  private:
    std::uint8_t Pins();
    void Put(std::uint8_t state, std::uint8_t outputs);
    void Advance(double microseconds);
    void Mpsse(std::span<const std::uint8_t> out, std::vector<std::uint8_t>& answer);
    void RunStates(std::span<const std::uint8_t> out, std::span<std::uint8_t> in);
    int Exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in);
    void ClockBit(bool write, bool mosi, bool* miso);

    std::unique_ptr<SimulatedCable> cable_;
    CableDefinition wiring_;
    FtdiDeviceInfo device_;
    FtdiChip chip_;
    bool open_ = false;
    int open_error_ = 0;
    std::optional<std::uint64_t> unplug_after_;
    std::uint8_t mode_ = kFtdiModeReset;
    std::uint8_t outputs_ = 0;
    double baud_ = 9600.0;
    unsigned mpsse_divisor_ = 0;
    bool divide_by_5_ = true;
    std::vector<FtdiRequest> requests_;
    std::vector<std::uint8_t> written_;
    std::vector<FtdiExchange> exchanges_;
    std::uint64_t states_ = 0;
    std::optional<double> last_sck_edge_us_;
    double shortest_phase_us_ = 1e300;
    std::uint64_t sck_edges_ = 0;
};

// A simulated bench as SimulationSession makes it, with the cable reached through an FTDI
// device on `wiring`: a virtual clock made current, the USB cable bound as the only port, its
// driver open.
class FtdiSimulationSession {
  public:
    FtdiSimulationSession(std::optional<ChipType> type, ChipFaults faults = {},
                          CableOptions options = {},
                          CableDefinition wiring = CableDefinition::LptWiring(),
                          FtdiDeviceInfo device = SimulatedFtdiLibrary::Ft232r(),
                          FtdiChip chip = FtdiChip::Ft232r);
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
