#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hardware/cable_definition.hpp"
#include "hardware/port_access.hpp"
#include "hardware/spi_byte_path.hpp"

namespace vertanum::hardware {

inline constexpr std::uint16_t kFtdiVendor = 0x0403;
inline constexpr std::uint16_t kFt232rProduct = 0x6001;
inline constexpr std::uint16_t kFt232hProduct = 0x6014;

struct FtdiDeviceInfo {
    std::uint16_t product = kFt232rProduct;
    std::string serial;
    std::string description;
    // Its place among the devices of its product as the bus lists them: how one without a
    // serial number is opened.
    unsigned index = 0;
    bool operator==(const FtdiDeviceInfo&) const = default;
};

// How often the pins take a new state: half a bit lasts 4 µs and SCK runs at 125 kHz, slow
// enough for a target on a 1 MHz clock and for the AT89S53 on any crystal it is fitted with,
// like the parallel cable whose half-bit with its pin writes lasts a few microseconds. Each state
// is a byte of USB, so the bits of a Velkar run take about 5 s of its minute.
inline constexpr int kFtdiStatesPerSecond = 250000;
// What libftdi is asked for on each series to get that rate once bit-bang is on. The H series
// comes out five times as fast as libftdi asks (its divisor ignores the H's faster clock): it
// is asked for a fifth. Were either guess wrong, the chip would run slower, never faster.
int FtdiRequestedRate(std::uint16_t product);
// States sent per USB transfer: the FT232R's transmit buffer, and less than its receive buffer,
// so the chip never stops for want of room for the samples.
inline constexpr std::size_t kFtdiChunk = 128;

// The calls of libftdi the USB cable makes, so that it can be tried without a device.
class FtdiLibrary {
  public:
    virtual ~FtdiLibrary() = default;
    // Why the library cannot be used at all; empty when it can.
    virtual std::string Unavailable() const = 0;
    // The FT232R and FT232H devices plugged in now. A device that cannot be looked at adds a
    // sentence to `problems`.
    virtual std::vector<FtdiDeviceInfo> List(std::vector<std::string>& problems) = 0;
    // Opens the device in synchronous bit-bang mode with `outputs` as output pins; 0, or minus
    // errno (EACCES when the user may not use it).
    virtual int Open(const FtdiDeviceInfo& device, std::uint8_t outputs) = 0;
    virtual void Close() = 0;
    // Puts `states` on the pins one per bit-bang clock and fills `samples` with the pins as they
    // were just before each state was put on them; 0 or minus errno.
    virtual int Transfer(std::span<const std::uint8_t> states, std::span<std::uint8_t> samples) = 0;
    virtual std::string LastError() const = 0;
};

// libftdi1, opened at run time.
std::unique_ptr<FtdiLibrary> MakeLibftdiLibrary();

// The FTDI devices plugged in, one port each, in the order of their serial numbers; each on the
// wiring the cable file gives for its serial number. A device is opened the first time its pins
// are used and closed by LetGo. Pin operations are one USB transfer each (the cable check, the
// reset); bytes of the SPI link go as pin states of the link's own sequence, queued until an
// answer is needed, so an instruction and the byte it reads back are one transfer.
class FtdiBackend : public PortBackend, public SpiBytePath {
  public:
    // `rescan_after`: how old a search may be before a count searches afresh (the window counts
    // ports whenever it enables its commands; a search opens every device it finds).
    FtdiBackend(CableFile cables, std::unique_ptr<FtdiLibrary> library,
                std::chrono::milliseconds rescan_after = std::chrono::milliseconds(0));
    ~FtdiBackend() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    // Looks for devices afresh while none is in use, so that a cable plugged in later is found.
    std::int16_t PortCount() override;
    void SelectPort(std::uint8_t number) override;
    std::uint16_t BaseAddress() override { return 0; }
    void Init() override {}
    void SetPin(std::uint8_t pin, bool level) override;
    bool GetPin(std::uint8_t pin) override;
    std::vector<std::string> Problems() const override;
    void LetGo() override;
    std::string PortName() override;
    std::string PortKey() override;
    SpiBytePath* BytePath() override { return selected_ >= 0 ? this : nullptr; }

    void WriteByte(std::uint8_t value) override;
    std::uint8_t ReadByte() override;
    void Flush() override;

    // USB transfers made so far (for the benchmark and the tests).
    std::uint64_t Transfers() const { return transfers_; }

  private:
    struct Port {
        FtdiDeviceInfo device;
        CableDefinition wiring;
    };
    void Scan();
    const Port* Claimed();
    void Release();
    std::uint8_t OutputMask(const Port& port) const;
    // The pins as the program's levels make them.
    std::uint8_t State(const Port& port) const;
    void SetLevel(std::uint8_t pin, bool level);
    bool Level(std::uint8_t pin) const { return ((data_ >> (pin - 2)) & 1u) != 0; }
    void Queue(const Port& port) { queue_.push_back(State(port)); }
    // Sends the queue; the samples of its states, or nothing when the transfer failed.
    std::vector<std::uint8_t> Send();
    bool Sample(const Port& port, std::uint8_t sample, CableLine line) const;

    CableFile cables_;
    std::unique_ptr<FtdiLibrary> library_;
    bool open_ = false;
    std::vector<Port> ports_;
    std::vector<std::string> scan_problems_;
    std::vector<std::string> claim_problems_;
    int selected_ = -1;
    int claimed_ = -1;
    bool claim_refused_ = false;
    bool lost_ = false;  // a transfer failed: the cable came off; reads answer high
    std::uint8_t data_ = 0;
    std::vector<std::uint8_t> queue_;
    bool queue_ends_write_ = false;
    std::uint64_t transfers_ = 0;
    std::chrono::milliseconds rescan_after_;
    std::chrono::steady_clock::time_point scanned_at_;
};

// How old a search of the real devices may be when the ports are counted.
inline constexpr std::chrono::milliseconds kFtdiRescanAfter{1000};

}  // namespace vertanum::hardware
