#pragma once

// A USB layer that stands in for libusb-1.0 below the real libftdi. The test program defines the
// libusb functions libftdi calls and exports them, so the libftdi the program loads at run time
// finds these before the real libusb. The bus holds FTDI devices (stand_in_chip.cpp plays them);
// every vendor request and every byte written reaches them, and faults can be programmed per
// device.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace usb_stand_in {

inline constexpr std::uint16_t kFtdiVendor = 0x0403;

// One control request as it came over the bus.
struct ControlRequest {
    std::uint8_t request_type = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    bool operator==(const ControlRequest&) const = default;
};

// Faults a device can be given; libusb's own error codes.
struct Faults {
    int open_error = 0;   // libusb_open answers it
    int claim_error = 0;  // libusb_claim_interface answers it
    // libusb_detach_kernel_driver fails with LIBUSB_ERROR_OTHER, leaving this errno.
    int detach_errno = 0;
    // The device is pulled out once this many bytes were written to it (negative: never).
    long unplug_after_bytes = -1;
    // The next bulk transfers that time out.
    int timeouts = 0;
    // Data bytes in one answer at most, as a chip whose latency timer ends a packet early sends
    // them (0: as many as fit).
    std::size_t answer_limit = 0;
    // The serial engine answers a bad command with something else than 0xFA and the command.
    bool engine_out_of_step = false;
};

// The target behind the pins: SCK, MOSI and MISO on these bits, and loop-backs from an output
// bit to an input bit. It takes MOSI on a rising SCK and puts the next bit of its answer on MISO
// on a falling one; MISO is high in bytes it has no answer for.
struct Target {
    unsigned sck = 4, mosi = 5, miso = 6;
    std::vector<std::pair<unsigned, unsigned>> loops = {{0, 2}, {1, 3}};
    std::map<std::size_t, std::uint8_t> answers;
    std::vector<std::uint8_t> received;
    unsigned shift = 0;
    int bits = 0;
};

// The FT2232D's serial engine runs on a fixed clock, SCK = 12 MHz / ((1 + divisor) × 2) (FTDI's
// AN_108; libftdi's header says the same), and takes none of the H series' clock commands
// (divide-by-5, adaptive and three-phase clocking): it answers them as bad commands. The FT232AM
// and FT232BM share the FT232R's product number and have no synchronous bit-bang.
enum class ChipKind { Ft232r, Ft232h, Ft2232d, Ft232am, Ft232bm };

// As a serial port the chip drives TXD, RTS# and DTR# (bits 0, 2 and 4 of its first channel),
// RTS# and DTR# high while not asserted.
inline constexpr std::uint8_t kSerialOutputs = 0x15;

struct Device {
    ChipKind kind = ChipKind::Ft232r;
    std::string product_name;
    std::string serial;  // empty: the device has no serial number (iSerialNumber 0)
    std::uint8_t bus = 1;
    std::vector<std::uint8_t> ports = {1};
    std::uint8_t address = 2;
    Faults faults;
    Target target;

    // What reached the device.
    std::vector<ControlRequest> controls;
    std::vector<std::uint8_t> written;
    // Its state.
    bool present = true;
    int handles = 0;
    bool claimed = false;
    bool was_claimed = false;
    // The kernel's serial driver (ftdi_sio) holds the interface, as it does once plugged in;
    // libusb's automatic detaching, on for the handle, takes it off when the interface is claimed
    // and binds it again when it is released.
    bool serial_driver = true;
    bool auto_detach = false;
    int refs = 0;
    std::uint8_t mode = 0;                  // the bit mode (0: serial)
    std::uint8_t outputs = kSerialOutputs;  // pins driven
    std::uint8_t pins = 0xFF;               // levels on the pins
    std::uint16_t divisor = 0;              // MPSSE clock divisor
    bool divide_by_5 = true;                // MPSSE master clock 12 MHz (60 MHz with it off)
    std::deque<std::uint8_t> answer;        // bytes waiting to be read
    std::vector<std::uint8_t> command;      // an MPSSE command not yet whole
    // Reads answered with the status bytes alone since the last byte written: a read the chip
    // will never answer, once too many. The device then leaves the bus, so that a test fails
    // instead of waiting for ever.
    long idle_reads = 0;
    bool starved = false;

    std::uint16_t Product() const {
        return kind == ChipKind::Ft232h ? 0x6014 : kind == ChipKind::Ft2232d ? 0x6010 : 0x6001;
    }
    std::uint16_t BcdDevice() const {
        switch (kind) {
            case ChipKind::Ft232h:
                return 0x0900;
            case ChipKind::Ft2232d:
                return 0x0500;
            case ChipKind::Ft232am:
                return 0x0200;
            case ChipKind::Ft232bm:
                return 0x0400;
            default:
                return 0x0600;
        }
    }
    // SCK's half period in the serial engine at its present divisor and clock (µs).
    double SckHalfPeriodUs() const {
        const bool fixed_clock = kind == ChipKind::Ft2232d;
        return (1.0 + divisor) / (fixed_clock || divide_by_5 ? 12.0 : 60.0);
    }
    std::uint16_t PacketSize() const { return kind == ChipKind::Ft232h ? 512 : 64; }
    // Vendor requests of this kind (bRequest), in order.
    std::vector<ControlRequest> Requests(std::uint8_t request) const;
};

struct Bus {
    std::vector<std::unique_ptr<Device>> devices;
    // How often the test program's libusb was called, by function.
    std::map<std::string, int> calls;
    int contexts = 0;         // libusb_init less libusb_exit
    int transfers_alive = 0;  // libusb_alloc_transfer less libusb_free_transfer
    int configs_alive = 0;    // config descriptors handed out and not freed
    int init_error = 0;       // libusb_init answers it
    // Told of every device handle closed, with the device as it is left.
    std::function<void(const Device&)> on_close;

    Device& Add(Device device);
    // Forgets every device and count.
    void Clear();
    // The first device of that serial number, or with none.
    Device& Find(const std::string& serial);
};

// The one bus of the test program.
Bus& TheBus();

// The chip: a vendor request, and each byte written to it in turn.
void ChipControl(Device& device, const ControlRequest& request);
void ChipReceive(Device& device, std::uint8_t byte);

// Status bytes an FTDI chip puts at the head of every packet it sends.
inline constexpr std::uint8_t kModemStatus0 = 0x31, kModemStatus1 = 0x60;

}  // namespace usb_stand_in
