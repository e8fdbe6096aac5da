#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hardware/cable_definition.hpp"
#include "hardware/ftdi_clock.hpp"
#include "hardware/port_access.hpp"
#include "hardware/spi_byte_path.hpp"

namespace vertanum::hardware {

inline constexpr std::uint16_t kFtdiVendor = 0x0403;
inline constexpr std::uint16_t kFt232rProduct = 0x6001;
inline constexpr std::uint16_t kFt2232Product = 0x6010;
inline constexpr std::uint16_t kFt4232hProduct = 0x6011;
inline constexpr std::uint16_t kFt232hProduct = 0x6014;

struct FtdiDeviceInfo {
    std::uint16_t product = kFt232rProduct;
    std::string serial;
    std::string description;
    // Its place among the devices of its product as the bus lists them: how one without a
    // serial number is opened.
    unsigned index = 0;
    // Its place on the bus ("1-1.4"), when known: how the user tells apart two without a serial.
    std::string place = {};
    // The chip as its device descriptor names it, the way libftdi will take it once open; Other
    // when not known.
    FtdiChip chip = FtdiChip::Other;
    bool operator==(const FtdiDeviceInfo&) const = default;
};

// "FT232R", "FT232H", "FT2232H/D", "FT4232H" from the product number.
const char* FtdiProductName(std::uint16_t product);
// The H series and the FT2232D have the serial engine (MPSSE): SCK runs from its own divisor.
bool FtdiHasMpsse(std::uint16_t product);

// libftdi's modes, as ftdi_set_bitmode takes them.
inline constexpr std::uint8_t kFtdiModeReset = 0x00;
inline constexpr std::uint8_t kFtdiModeMpsse = 0x02;
inline constexpr std::uint8_t kFtdiModeSyncBitbang = 0x04;

// The half bit when the link has said nothing shorter is safe: 4 µs (125 kHz).
inline constexpr double kFtdiDefaultPhaseUs = 4.0;
// libftdi's own USB transfer size (its read and write chunk size).
inline constexpr std::size_t kFtdiChunk = 4096;
// The most bytes one exchange carries. libftdi sends an exchange in its own chunks and keeps
// them in flight, the read submitted before the write so that the chip's small buffers never
// stop it: the host waits on the USB only when it needs an answer, a pin operation is made or a
// queue has built up to this length or, in bit-bang, to kFtdiExchangeTimeUs of states (so that
// progress is shown as the run goes), never once per chunk.
inline constexpr std::size_t kFtdiExchangeLimit = 256 * 1024;
inline constexpr double kFtdiExchangeTimeUs = 250000.0;
// The bytes of a bit-bang exchange with states of `state_us`.
std::size_t BitbangExchangeLimit(double state_us);

// The calls of libftdi 1.5 the USB cable makes, so that it can be tried without a device. Each
// stands for the libftdi function named beside it and behaves as that does.
class FtdiLibrary {
  public:
    virtual ~FtdiLibrary() = default;
    // Why the library cannot be used at all; empty when it can.
    virtual std::string Unavailable() const = 0;
    // The FTDI devices plugged in now (ftdi_usb_find_all, ftdi_usb_get_strings); a device
    // without a serial number is listed too. A device that cannot be looked at adds a sentence
    // to `problems`.
    virtual std::vector<FtdiDeviceInfo> List(std::vector<std::string>& problems) = 0;
    // ftdi_usb_find_all and ftdi_usb_open_dev on the device with this serial number (or at
    // this index without one): 0, or minus errno (EACCES: no access; EBUSY: another program
    // holds it; ENODEV: gone).
    virtual int Open(const FtdiDeviceInfo& device) = 0;
    // The chip of the open device (ftdi_context.type).
    virtual FtdiChip Chip() const = 0;
    // ftdi_set_bitmode: 0 or negative.
    virtual int SetBitmode(std::uint8_t outputs, std::uint8_t mode) = 0;
    // ftdi_set_baudrate: 0 or negative. In a bit-bang mode libftdi programs 4 × `rate`.
    virtual int SetBaudrate(int rate) = 0;
    // ftdi_set_latency_timer and ftdi_tcioflush.
    virtual int SetLatencyTimer(std::uint8_t milliseconds) = 0;
    virtual int Purge() = 0;
    // Sends `out` and fills `in` whole, the read submitted before the write and both in flight
    // at once (ftdi_read_data_submit, ftdi_write_data_submit, ftdi_transfer_data_done); 0 or
    // minus errno.
    virtual int Transfer(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) = 0;
    // ftdi_usb_close.
    virtual void Close() = 0;
    virtual std::string LastError() const = 0;
    // The program holding the device's serial port open ("minicom (процесс 4242,
    // /dev/ttyUSB0)"), when that is why Open answered EBUSY; empty otherwise.
    virtual std::string PortHolder() const { return {}; }
};

// How long a USB transfer may stand still (no byte sent or answered) before the cable is given
// up as not answering. An FTDI chip answers at least every latency period (1 ms here), so a
// transfer that moves nothing for seconds never will.
inline constexpr std::chrono::milliseconds kFtdiStallLimit{3000};

// libftdi1, opened at run time. `system_root`: where /sys and /proc are looked at for a program
// holding a device's serial port.
std::unique_ptr<FtdiLibrary> MakeLibftdiLibrary(
    std::chrono::milliseconds stall_limit = kFtdiStallLimit,
    const std::filesystem::path& system_root = "/");

// The pins an FTDI chip drives as a serial port: TXD, RTS# and DTR# (D0, D2 and D4 of the
// FT232R, ADBUS0, 2 and 4 of the others' first channel).
inline constexpr std::uint8_t kFtdiSerialOutputs = 0x15;
// Whether the chip may go back to being a serial port at once when the cable is let go: none of
// the lines of `wiring` is on a pin the serial port drives.
bool FtdiSerialModeSparesWiring(const CableDefinition& wiring);

// The FTDI devices plugged in, one port each, in the order of their serial numbers; each on the
// wiring the cable file gives for it, else the preset of its chip. A device is opened the first
// time its pins are used and given back by LetGo, however the run ended: every pin an input, and
// the chip a serial port again at once where its serial outputs meet none of the cable's lines
// (else at the next plug-in), the interface handed back to the kernel's serial driver. An FT232AM
// or FT232BM is listed, with why it cannot serve, and never driven.
//
// The FT232R runs synchronous bit-bang: every pin state is a byte of USB held one state, each SCK
// phase one state at least as long as the link's minimum (the rate reprogrammed when the phase
// changes), each wait a whole number of states. The H series and the FT2232D run
// their serial engine (MPSSE) with SCK, MOSI and MISO on ADBUS0–2 and SCK from the engine's
// divisor; RESET and the loop-back are its other pins. Bytes written wait in the cable until a
// read needs an answer, a pin is read or the link flushes.
class FtdiBackend : public PortBackend, public SpiBytePath {
  public:
    // `rescan_after`: how old a search may be before a count searches afresh (the window counts
    // ports whenever it enables its commands).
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
    std::string SelectedPortProblem() override;
    void LetGo() override;
    std::string PortName() override;
    std::string PortKey() override;
    std::string PortDescription() override;
    SpiBytePath* BytePath() override { return selected_ >= 0 ? this : nullptr; }

    void WriteByte(std::uint8_t value) override;
    std::uint8_t ReadByte() override;
    void Flush() override;
    void SetMinimumPhase(double microseconds) override;
    bool Idle(double microseconds) override;
    void QueueRead() override;
    std::vector<std::uint8_t> CollectReads() override;

    // USB exchanges made so far and bytes sent in them (for the benchmark and the tests). Each
    // exchange is one wait of the host on the USB.
    std::uint64_t Transfers() const { return transfers_; }
    std::uint64_t BytesSent() const { return bytes_sent_; }
    // The half bit the selected cable makes now, by its own clock (µs); 0 before it is open.
    double PhaseMicroseconds() const;
    // Whether the open cable runs its serial engine.
    bool UsesMpsse() const { return mpsse_; }
    // The chip libftdi found when the device was opened.
    FtdiChip OpenChip() const { return chip_; }

  private:
    struct Port {
        FtdiDeviceInfo device;
        CableDefinition wiring;
    };
    void Scan();
    const Port* Claimed();
    bool Setup(const Port& port);
    void Release();
    std::uint8_t OutputMask(const Port& port) const;
    // The pins as the program's levels make them.
    std::uint8_t State(const Port& port) const;
    void SetLevel(std::uint8_t pin, bool level);
    bool Level(std::uint8_t pin) const { return ((data_ >> (pin - 2)) & 1u) != 0; }
    // Bit-bang: the present state, `count` times.
    void QueueStates(const Port& port, unsigned count);
    // MPSSE: the low byte's levels and directions.
    void QueuePins(const Port& port);
    void QueueDivisor();
    // Sends a queue that has grown to its limit, between two instructions.
    void SendIfLong();
    // Bit-bang: programs the state of the present phase, after the states queued at the last.
    bool SetStateRate();
    // An exchange or a request failed mid-run: the cable came off; reads answer high from now.
    void Lose();
    // Sends the queue; what came back (all high when the exchange failed). The answers of the
    // reads in the queue are kept for CollectReads.
    std::vector<std::uint8_t> Send();
    std::uint8_t ReadAnswer(const Port& port, std::span<const std::uint8_t> answer,
                            std::size_t at) const;
    bool Sample(const Port& port, std::uint8_t sample, CableLine line) const;
    unsigned StatesPerPhase() const;
    double Phase() const;

    CableFile cables_;
    std::unique_ptr<FtdiLibrary> library_;
    bool open_ = false;
    std::vector<Port> ports_;
    std::vector<std::string> scan_problems_;
    std::vector<std::string> claim_problems_;
    int selected_ = -1;
    int claimed_ = -1;
    bool claim_refused_ = false;
    bool lost_ = false;  // an exchange failed: the cable came off; reads answer high
    bool mpsse_ = false;
    FtdiChip chip_ = FtdiChip::Other;
    double master_mhz_ = kFtdiHMasterMHz;
    // Bit-bang: the rate libftdi was asked for, the state it gives and the states of a phase,
    // as the queue is being made.
    int bitbang_rate_ = 0;
    double state_us_ = kFtdiShortestStateUs;
    unsigned states_per_phase_ = 1;
    std::uint8_t data_ = 0;
    std::vector<std::uint8_t> queue_;
    std::size_t expected_in_ = 0;
    // Bit-bang: states at the queue's end that the next byte written may take back (its first
    // phase is SCK low too). MPSSE: where the open write command stands, or npos.
    std::size_t trailing_low_ = 0;
    std::size_t write_command_ = std::string::npos;
    // The reads in the queue (where their answer or first sample will stand in what comes back)
    // and the answers of reads already sent, not yet collected.
    std::vector<std::size_t> pending_reads_;
    std::vector<std::uint8_t> answers_;
    std::uint64_t transfers_ = 0;
    std::uint64_t bytes_sent_ = 0;
    std::chrono::milliseconds rescan_after_;
    std::chrono::steady_clock::time_point scanned_at_;
};

// How old a search of the real devices may be when the ports are counted.
inline constexpr std::chrono::milliseconds kFtdiRescanAfter{1000};

}  // namespace vertanum::hardware
