// The USB cable driven through the real libftdi 1.5, with the USB layer below it stood in for:
// what reaches the chip (vendor requests and bytes), what comes back through libftdi's reads, and
// what the user is told when the device cannot be had.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hardware/ftdi_backend.hpp"
#include "hardware/simulated_ftdi.hpp"
#include "support/ftdi_cable_files.hpp"
#include "support/temp_folder.hpp"
#include "usb_stand_in.hpp"

using namespace vertanum::hardware;
using usb_stand_in::ControlRequest;
using usb_stand_in::Device;
using usb_stand_in::TheBus;

namespace {

// A vendor request to the device (LIBUSB_REQUEST_TYPE_VENDOR, LIBUSB_RECIPIENT_DEVICE, out).
constexpr std::uint8_t kOut = 0x40;
// Vendor requests of the FTDI chips.
constexpr std::uint8_t kReset = 0x00, kBaud = 0x03, kLatency = 0x09, kBitmode = 0x0B;
// The parallel cable's wiring on the bit-bang pins.
constexpr std::uint8_t kSckBit = 0x10, kMosiBit = 0x20, kResetBit = 0x80;
// States in each half bit at the default phase.
const unsigned kHeld = BitbangStatesPerPhase(kFtdiDefaultPhaseUs);

Device Ft232r(const std::string& serial, std::vector<std::uint8_t> ports = {3}) {
    Device d;
    d.kind = usb_stand_in::ChipKind::Ft232r;
    d.product_name = "FT232R USB UART";
    d.serial = serial;
    d.ports = std::move(ports);
    return d;
}

// SCK, MOSI and MISO on the serial engine's pins, no loop-back.
Device Ft232h(const std::string& serial) {
    Device d;
    d.kind = usb_stand_in::ChipKind::Ft232h;
    d.product_name = "Single RS232-HS";
    d.serial = serial;
    d.ports = {4};
    d.target.sck = 0;
    d.target.mosi = 1;
    d.target.miso = 2;
    d.target.loops.clear();
    return d;
}

Device Ft2232d(const std::string& serial) {
    Device d = Ft232h(serial);
    d.kind = usb_stand_in::ChipKind::Ft2232d;
    d.product_name = "Dual RS232";
    return d;
}

// The FT232R's product number, without synchronous bit-bang.
Device OlderFt232(usb_stand_in::ChipKind kind, const std::string& serial) {
    Device d = Ft232r(serial);
    d.kind = kind;
    d.product_name = "USB <-> Serial";
    return d;
}

CableFile Lpt() {
    return vertanum::testing::LptWiredFtdiCables();
}

std::vector<std::uint8_t> Held(std::uint8_t state) {
    return std::vector<std::uint8_t>(kHeld, state);
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& what) {
    to.insert(to.end(), what.begin(), what.end());
}

bool EndsWith(const std::vector<std::uint8_t>& all, const std::vector<std::uint8_t>& tail) {
    return all.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), all.rbegin());
}

// Each test starts with an empty bus and ends with everything libftdi took given back.
class LibftdiCable : public ::testing::Test {
  protected:
    void SetUp() override { TheBus().Clear(); }
    void TearDown() override { ExpectEverythingGivenBack(); }

    // Closes the cable; every context, handle, device reference, transfer and descriptor libftdi
    // took must be back.
    void ExpectEverythingGivenBack() {
        cable_.reset();
        auto& bus = TheBus();
        EXPECT_EQ(bus.contexts, 0) << "libusb contexts left";
        EXPECT_EQ(bus.transfers_alive, 0) << "transfers not freed";
        EXPECT_EQ(bus.configs_alive, 0) << "config descriptors not freed";
        for (const auto& d : bus.devices) {
            EXPECT_EQ(d->handles, 0) << d->serial << " left open";
            EXPECT_EQ(d->refs, 0) << d->serial << " references left";
            EXPECT_FALSE(d->claimed) << d->serial << " interface left claimed";
            if (d->was_claimed && d->present) {
                EXPECT_TRUE(d->serial_driver) << d->serial << ": the serial port not given back";
            }
            EXPECT_FALSE(d->starved) << d->serial << ": a read the chip never answered";
        }
        bus.Clear();
    }

    Device& Plug(Device device) { return TheBus().Add(std::move(device)); }

    // How long a transfer may stand still before the cable is given up; short in the tests of a
    // chip that stops answering.
    std::chrono::milliseconds stall_limit_ = kFtdiStallLimit;

    // Where the cable looks at /sys and /proc: an empty system unless a test builds one.
    vertanum::testing::TempFolder system_;

    FtdiBackend& Cable(CableFile file = Lpt()) {
        cable_ = std::make_unique<FtdiBackend>(std::move(file),
                                               MakeLibftdiLibrary(stall_limit_, system_.Path("")));
        cable_->Open();
        return *cable_;
    }

    // The cable opened on the first device, RESET driven high; an FT232R on the parallel
    // cable's wiring, the H series on its serial engine's.
    FtdiBackend& Opened(double phase_us = 0.0) {
        const bool mpsse = TheBus().devices.at(0)->kind != usb_stand_in::ChipKind::Ft232r;
        FtdiBackend& cable = Cable(mpsse ? CableFile{} : Lpt());
        EXPECT_GE(cable.PortCount(), 1);
        if (phase_us > 0.0) cable.SetMinimumPhase(phase_us);
        cable.SelectPort(1);
        cable.SetPin(kPinReset, true);
        EXPECT_EQ(cable.SelectedPortProblem(), "");
        return cable;
    }

    std::unique_ptr<FtdiBackend> cable_;
};

}  // namespace

// The program's libftdi is the system's libftdi1.so.2, and its libusb calls reach this program's
// USB layer: the real libusb would neither know this device nor count the calls.
TEST_F(LibftdiCable, TheRealLibftdiTalksToTheStandInUsbLayer) {
    Plug(Ft232r("ST000001"));
    FtdiBackend& cable = Cable();
    EXPECT_NE(::dlopen("libftdi1.so.2", RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the system's libftdi is loaded";
    ASSERT_EQ(cable.PortCount(), 1) << (cable.Problems().empty() ? "" : cable.Problems()[0]);
    cable.SelectPort(1);
    EXPECT_EQ(cable.PortName(), "USB FT232R ST000001 «FT232R USB UART»");
    EXPECT_GE(TheBus().calls["libusb_init"], 1);
    EXPECT_GE(TheBus().calls["libusb_get_device_list"], 1);
    EXPECT_GE(TheBus().calls["libusb_get_string_descriptor_ascii"], 1);
}

// Every libusb function libftdi 1.5 imports, and those the cable asks itself, is this program's:
// one left to the real libusb would be handed the stand-in's devices.
TEST_F(LibftdiCable, EveryLibusbCallIsTheStandIns) {
    const char* const functions[] = {
        // libftdi1.so.2's imports
        "libusb_alloc_transfer", "libusb_bulk_transfer", "libusb_cancel_transfer",
        "libusb_claim_interface", "libusb_close", "libusb_control_transfer",
        "libusb_detach_kernel_driver", "libusb_exit", "libusb_free_config_descriptor",
        "libusb_free_device_list", "libusb_free_transfer", "libusb_get_bus_number",
        "libusb_get_config_descriptor", "libusb_get_configuration", "libusb_get_device_address",
        "libusb_get_device_descriptor", "libusb_get_device_list",
        "libusb_get_string_descriptor_ascii", "libusb_handle_events_timeout",
        "libusb_handle_events_timeout_completed", "libusb_init", "libusb_open", "libusb_ref_device",
        "libusb_release_interface", "libusb_set_auto_detach_kernel_driver",
        "libusb_set_configuration", "libusb_submit_transfer", "libusb_unref_device",
        // the cable's own
        "libusb_get_port_numbers", "libusb_get_device"};
    Dl_info program{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&usb_stand_in::TheBus), &program), 0);
    for (const char* name : functions) {
        SCOPED_TRACE(name);
        void* const function = ::dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(function, nullptr) << "not exported";
        Dl_info where{};
        ASSERT_NE(::dladdr(function, &where), 0);
        EXPECT_EQ(where.dli_fbase, program.dli_fbase) << "defined in " << where.dli_fname;
    }
}

// libftdi 1.5 fails to read the strings of a device without a serial number: it is listed all the
// same, by its place on the bus, and opening another device of its kind passes it by.
TEST_F(LibftdiCable, ADeviceWithoutSerialIsListedByItsPlaceAndBlocksNoOther) {
    Device& bare = Plug(Ft232r("", {1, 4}));
    Device& named = Plug(Ft232r("A50285BI", {2}));
    Plug(Ft232h("FT9ZQ1"));
    FtdiBackend& cable = Cable();
    ASSERT_EQ(cable.PortCount(), 3);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"USB FT232R (без серийного номера, шина 1-1.4) «FT232R USB UART»", "ftdi:FT232R#1"},
        {"USB FT232R A50285BI «FT232R USB UART»", "ftdi:A50285BI"},
        {"USB FT232H FT9ZQ1 «Single RS232-HS»", "ftdi:FT9ZQ1"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        cable.SelectPort(static_cast<std::uint8_t>(i + 1));
        EXPECT_EQ(cable.PortName(), expected[i].first);
        EXPECT_EQ(cable.PortKey(), expected[i].second);
    }
    EXPECT_TRUE(cable.Problems().empty()) << cable.Problems()[0];
    for (const auto& d : TheBus().devices)
        EXPECT_TRUE(d->controls.empty()) << "listing drives none";

    cable.SelectPort(2);
    cable.SetPin(kPinReset, true);
    EXPECT_EQ(cable.SelectedPortProblem(), "");
    EXPECT_EQ(named.Requests(kBitmode).size(), 1u);
    EXPECT_TRUE(bare.controls.empty());

    cable.LetGo();
    const std::size_t let_go = named.controls.size();
    cable.SelectPort(1);
    cable.SetPin(kPinReset, true);
    EXPECT_EQ(cable.SelectedPortProblem(), "");
    EXPECT_EQ(bare.Requests(kBitmode).size(), 1u) << "the device without a serial is opened";
    EXPECT_EQ(named.controls.size(), let_go) << "the other is left alone";
}

// A device the user may not open is listed, and the search says why it cannot be used; one
// pulled out while it is looked at is not listed.
TEST_F(LibftdiCable, ADeviceThatCannotBeLookedAtIsListedOnlyIfItIsThere) {
    struct Case {
        const char* name;
        int open_error;
        int listed;
        const char* said;  // nullptr: nothing said
    } cases[] = {{"not permitted", LIBUSB_ERROR_ACCESS, 1,
                  "Кабель USB FT232R (1-1.2) найден, но нет доступа: установите правило udev"},
                 {"gone", LIBUSB_ERROR_NO_DEVICE, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device = Ft232r("A50285BI", {1, 2});
        device.faults.open_error = c.open_error;
        Plug(device);
        FtdiBackend& cable = Cable();
        EXPECT_EQ(cable.PortCount(), c.listed);
        if (c.said == nullptr) {
            EXPECT_TRUE(cable.Problems().empty()) << cable.Problems()[0];
        } else {
            ASSERT_EQ(cable.Problems().size(), 1u);
            EXPECT_EQ(cable.Problems()[0].rfind(c.said, 0), 0u) << cable.Problems()[0];
        }
        ExpectEverythingGivenBack();
    }
}

// Where libusb cannot start (no USB bus the program may look at), the search says so rather
// than finding nothing in silence.
TEST_F(LibftdiCable, ASearchWithoutUsbSaysWhy) {
    Plug(Ft232r("A50285BI"));
    TheBus().init_error = LIBUSB_ERROR_OTHER;
    FtdiBackend& cable = Cable();
    EXPECT_EQ(cable.PortCount(), 0);
    EXPECT_EQ(
        cable.Problems(),
        std::vector<std::string>{"Поиск кабелей USB невозможен: библиотека libusb не запустилась "
                                 "(нет доступа к шине USB)."});
    TheBus().init_error = 0;
    EXPECT_EQ(cable.PortCount(), 1) << "found once USB is there";
    EXPECT_TRUE(cable.Problems().empty());
}

// Opening an FT232R: libftdi's reset and 9600 Bd, then synchronous bit-bang with only the cable's
// outputs driven (value = mask | mode << 8), the rate for a state of the default 4 µs phase
// (3906 asked, 15 624 Bd programmed: divisor 192 on the 3 MHz clock, 16 states a baud), the
// latency timer at 1 ms and both buffers purged; then the levels. The safe phases of the AVRs
// (3 µs) and of the AT89S53 (8 µs) then give the divisors 144 and 384.
TEST_F(LibftdiCable, AnFt232rIsPutIntoBitbangAtItsStateRate) {
    Device& chip = Plug(Ft232r("A50285BI"));
    FtdiBackend& cable = Opened();
    const std::vector<ControlRequest> expected = {
        {kOut, kReset, 0, 1},        {kOut, kBaud, 0x4138, 0},  // libftdi's opening
        {kOut, kBitmode, 0x04B3, 1}, {kOut, kBaud, 192, 0},    {kOut, kLatency, 1, 1},
        {kOut, kReset, 1, 1},        {kOut, kReset, 2, 1}};
    EXPECT_EQ(chip.controls, expected);
    EXPECT_EQ(chip.written, Held(kResetBit)) << "RESET high, held a whole phase";
    EXPECT_EQ(chip.outputs, 0xB3);
    EXPECT_EQ(chip.pins & kResetBit, kResetBit);
    cable.SetMinimumPhase(3.0);
    EXPECT_EQ(chip.controls.back(), (ControlRequest{kOut, kBaud, 144, 0}));
    cable.SetMinimumPhase(8.0);
    EXPECT_EQ(chip.controls.back(), (ControlRequest{kOut, kBaud, 384, 0}));
    EXPECT_EQ(chip.controls.size(), expected.size() + 2);
}

// A byte written is the link's pin sequence, each level held a whole phase.
TEST_F(LibftdiCable, AByteWrittenReachesTheChipAsThePinSequence) {
    Device& chip = Plug(Ft232r("A50285BI"));
    FtdiBackend& cable = Opened();
    chip.written.clear();
    cable.WriteByte(0xAC);
    cable.Flush();
    std::vector<std::uint8_t> expected;
    for (int bit : {1, 0, 1, 0, 1, 1, 0, 0}) {
        const std::uint8_t mosi = bit != 0 ? kMosiBit : 0;
        Append(expected, Held(kResetBit | mosi));            // MOSI set, SCK low
        Append(expected, Held(kResetBit | mosi | kSckBit));  // SCK high
    }
    Append(expected, Held(kResetBit));
    EXPECT_EQ(chip.written, expected);
    EXPECT_EQ(chip.target.received, std::vector<std::uint8_t>{0xAC});
}

// The answer comes back through libftdi's reads whatever the packets look like: each headed by
// the two status bytes, short ones, one byte at a time, many packets and transfers, timeouts.
TEST_F(LibftdiCable, TheAnswerIsRightHoweverTheChipSendsIt) {
    struct Case {
        const char* name;
        std::size_t bytes_before;
        std::size_t answer_limit;
        int timeouts;
    } cases[] = {{"whole packets", 2, 0, 0},
                 {"one byte a packet", 2, 1, 0},
                 {"short packets", 2, 7, 0},
                 {"many packets and transfers", 70, 0, 0},
                 {"timeouts ridden out", 2, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device = Ft232r("A50285BI");
        device.target.answers = {{c.bytes_before, 0xA5}};
        Device& chip = Plug(device);
        FtdiBackend& cable = Opened();
        chip.faults.answer_limit = c.answer_limit;
        chip.faults.timeouts = c.timeouts;
        std::vector<std::uint8_t> sent;
        for (std::size_t i = 0; i < c.bytes_before; ++i) {
            sent.push_back(static_cast<std::uint8_t>(0x30 + i));
            cable.WriteByte(sent.back());
        }
        EXPECT_EQ(cable.ReadByte(), 0xA5);
        ASSERT_GE(chip.target.received.size(), sent.size());
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), chip.target.received.begin()));
        EXPECT_EQ(chip.faults.timeouts, 0);
        EXPECT_EQ(cable.SelectedPortProblem(), "");
        ExpectEverythingGivenBack();
    }
}

// The simulated cable's account of libftdi's baud divisor is the real library's, for both chips,
// in and out of bit-bang, a rate it refuses included.
TEST_F(LibftdiCable, TheSimulatedBaudDivisorIsTheRealLibrarys) {
    const int rates[] = {
        9600,  15625,  BitbangRate(3.0), BitbangRate(8.0), BitbangRate(5.3), BitbangRate(1000),
        62500, 250000, 750000,           1000000,          3000000};
    for (const bool h : {false, true}) {
        for (const bool bitbang : {false, true}) {
            for (const int rate : rates) {
                SCOPED_TRACE(std::string(h ? "FT232H " : "FT232R ") + (bitbang ? "bit-bang " : "") +
                             std::to_string(rate));
                Device& chip = Plug(h ? Ft232h("FT9ZQ1") : Ft232r("A50285BI"));
                auto library = MakeLibftdiLibrary();
                std::vector<std::string> problems;
                const std::vector<FtdiDeviceInfo> devices = library->List(problems);
                ASSERT_EQ(devices.size(), 1u);
                ASSERT_EQ(library->Open(devices[0]), 0);
                ASSERT_EQ(library->SetBitmode(0x00, bitbang ? kFtdiModeSyncBitbang : 0x00), 0);
                const std::size_t before = chip.controls.size();
                const int result = library->SetBaudrate(rate);
                const LibftdiBaudRequest simulated =
                    LibftdiBaudrate(h ? FtdiChip::Ft232h : FtdiChip::Ft232r, rate, bitbang);
                if (simulated.baud == 0) {
                    EXPECT_LT(result, 0);
                    EXPECT_EQ(chip.controls.size(), before) << "a refused rate is not sent";
                } else {
                    EXPECT_EQ(result, 0);
                    ASSERT_EQ(chip.controls.size(), before + 1);
                    EXPECT_EQ(chip.controls.back(),
                              (ControlRequest{kOut, kBaud, simulated.value, simulated.index}));
                }
                library.reset();
                ExpectEverythingGivenBack();
            }
        }
    }
}

// Opening an FT232H: its serial engine, checked in step with a bogus command (answered 0xFA and
// the command), the 60 MHz master clock (divide-by-5 off) and the divisor whose half period is
// at least the phase: ceil(phase × 60) − 1.
TEST_F(LibftdiCable, AnFt232hRunsItsSerialEngineAtTheDivisorOfThePhase) {
    for (const double phase : {0.5, 2.5, kFtdiDefaultPhaseUs, 5.3}) {
        SCOPED_TRACE(phase);
        Device& chip = Plug(Ft232h("FT9ZQ1"));
        Opened(phase == kFtdiDefaultPhaseUs ? 0.0 : phase);
        const auto divisor = static_cast<unsigned>(std::ceil(phase * 60 - 1e-9)) - 1;
        const std::vector<ControlRequest> expected = {
            {kOut, kReset, 0, 1},        {kOut, kBaud, 0x04E2, 0x0201},  // libftdi's opening
            {kOut, kBitmode, 0x0000, 1}, {kOut, kBitmode, 0x0200, 1},   {kOut, kLatency, 1, 1},
            {kOut, kReset, 1, 1},        {kOut, kReset, 2, 1}};
        EXPECT_EQ(chip.controls, expected);
        const std::vector<std::uint8_t> written = {0xAA,
                                                   0x8A,
                                                   0x97,
                                                   0x8D,
                                                   0x85,
                                                   0x86,
                                                   static_cast<std::uint8_t>(divisor & 0xFF),
                                                   static_cast<std::uint8_t>(divisor >> 8),
                                                   0x80,
                                                   0x08,
                                                   0x0B};
        EXPECT_EQ(chip.written, written);
        EXPECT_FALSE(chip.divide_by_5);
        EXPECT_EQ(chip.divisor, divisor);
        EXPECT_GE((chip.divisor + 1) / 60.0, phase - 1e-9) << "no half period shorter";
        EXPECT_EQ(chip.outputs, 0x0B) << "SCK, MOSI and RESET driven";
        ExpectEverythingGivenBack();
    }
}

// The FT2232D's engine runs on its fixed clock, SCK = 12 MHz / ((1 + divisor) × 2): it is given
// none of the H series' clock commands (it would answer them as bad commands, the answers left in
// the way of the next read), and its divisor is ceil(phase × 12) − 1, so that SCK's half period
// on the chip is never shorter than the phase (the AVRs' 3 µs, which a 1 MHz chip needs above
// 2 µs, included).
TEST_F(LibftdiCable, AnFt2232dRunsItsEngineOnItsOwnClock) {
    for (const double phase : {2.5, 3.0, kFtdiDefaultPhaseUs, 8.0}) {
        SCOPED_TRACE(phase);
        Device device = Ft2232d("FTD2X1");
        device.target.answers = {{1, 0x53}};
        Device& chip = Plug(device);
        FtdiBackend& cable = Opened(phase == kFtdiDefaultPhaseUs ? 0.0 : phase);
        const auto divisor = static_cast<unsigned>(std::ceil(phase * 12 - 1e-9)) - 1;
        const std::vector<std::uint8_t> written = {0xAA,
                                                   0x85,
                                                   0x86,
                                                   static_cast<std::uint8_t>(divisor & 0xFF),
                                                   static_cast<std::uint8_t>(divisor >> 8),
                                                   0x80,
                                                   0x08,
                                                   0x0B};
        EXPECT_EQ(chip.written, written);
        EXPECT_EQ(chip.divisor, divisor);
        EXPECT_GE(chip.SckHalfPeriodUs(), phase - 1e-9) << "no half period shorter on the chip";
        EXPECT_LT(chip.SckHalfPeriodUs(), phase + 1.0 / 12);
        EXPECT_DOUBLE_EQ(cable.PhaseMicroseconds(), chip.SckHalfPeriodUs()) << "as it reports";
        cable.WriteByte(0xAC);
        EXPECT_EQ(cable.ReadByte(), 0x53) << "nothing stray before the answer";
        ExpectEverythingGivenBack();
    }
}

TEST_F(LibftdiCable, AnFt232hClocksTheBytesThroughItsEngine) {
    Device device = Ft232h("FT9ZQ1");
    device.target.answers = {{2, 0x53}};
    Device& chip = Plug(device);
    FtdiBackend& cable = Opened();
    chip.faults.answer_limit = 1;
    chip.written.clear();
    cable.WriteByte(0xAC);
    cable.WriteByte(0x53);
    EXPECT_EQ(cable.ReadByte(), 0x53) << "the echo of Programming Enable";
    const std::vector<std::uint8_t> expected = {0x11, 0x01, 0x00, 0xAC, 0x53,
                                                0x20, 0x00, 0x00, 0x87};
    EXPECT_EQ(chip.written, expected);
    EXPECT_EQ(chip.target.received, (std::vector<std::uint8_t>{0xAC, 0x53, 0xFF}));
}

// However the cable is let go — the run over, an exchange that timed out with the chip still on
// the bus, the program closing the port — no line of the cable is left driven: every pin an
// input, RESET to the device's own reset circuit. The chip is a serial port again at once only
// where its serial outputs (TXD, RTS#, DTR#) meet none of the cable's lines (the Arduino header);
// on the other wirings TXD, RTS# or DTR# would drive SCK, MOSI, MISO or RESET, so the chip keeps
// its inputs until it is plugged in anew. Either way the kernel's serial driver has the
// interface back.
TEST_F(LibftdiCable, NoCableLineIsLeftDrivenHoweverTheCableIsLetGo) {
    struct Wiring {
        const char* preset;
        Device (*device)(const std::string&);
        std::uint8_t mode_left;
    } wirings[] = {
        {"ft232r-isp", [](const std::string& s) { return Ft232r(s); }, 0x04},
        {"arduino-ft232r", [](const std::string& s) { return Ft232r(s); }, 0x00},
        {"ft232h", Ft232h, 0x02},
        {"ft232h", Ft2232d, 0x02},
    };
    struct Ending {
        const char* name;
        void (*end)(FtdiBackend&, Device&);
        bool bytes_out;  // the bytes still queued reach the chip before it is let go
    } endings[] = {
        {"the run over", [](FtdiBackend& cable, Device&) { cable.LetGo(); }, true},
        {"the port closed", [](FtdiBackend& cable, Device&) { cable.Close(); }, true},
        {"an exchange timed out",
         [](FtdiBackend& cable, Device& chip) {
             chip.faults.timeouts = 1 << 30;
             EXPECT_EQ(cable.ReadByte(), 0xFF);
             EXPECT_NE(cable.SelectedPortProblem().find("кабель не отвечает"), std::string::npos);
             cable.LetGo();
             chip.faults.timeouts = 0;
             chip.starved = false;
         },
         false},
    };
    stall_limit_ = std::chrono::milliseconds(50);
    for (const Wiring& w : wirings) {
        const CableDefinition wiring = FindCablePreset(w.preset)->wiring;
        std::uint8_t lines = 0;
        for (const LineWiring& line : wiring.lines) {
            if (line.line) lines = static_cast<std::uint8_t>(lines | 1u << *line.line);
        }
        for (const Ending& ending : endings) {
            Device device = w.device("A50285BI");
            device.target.sck = *wiring.Of(CableLine::Sck).line;
            device.target.mosi = *wiring.Of(CableLine::Mosi).line;
            device.target.miso = *wiring.Of(CableLine::Miso).line;
            device.target.loops.clear();
            Device& chip = Plug(device);
            SCOPED_TRACE(std::string(w.preset) + " on kind " +
                         std::to_string(static_cast<int>(chip.kind)) + ", " + ending.name);
            FtdiBackend& cable =
                Cable(ParseCableFile(std::string("[ftdi]\npreset = ") + w.preset + "\n", "test"));
            ASSERT_EQ(cable.PortCount(), 1);
            cable.SelectPort(1);
            cable.SetPin(kPinReset, false);
            ASSERT_EQ(cable.SelectedPortProblem(), "");
            ASSERT_NE(chip.outputs & lines, 0) << "driven while in use";
            cable.WriteByte(0xAC);
            cable.WriteByte(0x53);
            ending.end(cable, chip);
            EXPECT_EQ(chip.outputs & lines, 0) << "a line of the cable left driven";
            EXPECT_EQ(chip.mode, w.mode_left);
            // The last mode asked for, with every pin an input.
            EXPECT_EQ(chip.Requests(kBitmode).back().value, w.mode_left << 8);
            if (ending.bytes_out) {
                EXPECT_EQ(chip.target.received, (std::vector<std::uint8_t>{0xAC, 0x53}));
                if (w.mode_left == 0x02) {
                    EXPECT_TRUE(EndsWith(chip.written, {0x80, 0x00, 0x00})) << "all inputs";
                }
            }
            EXPECT_EQ(chip.handles, 0) << "closed";
            EXPECT_GE(TheBus().calls["libusb_release_interface"], 1);
            ExpectEverythingGivenBack();
        }
    }
}
// What the user is told when the device cannot be had, for a device with a serial number and
// one without (which libftdi opens without reading its strings first).
TEST_F(LibftdiCable, ACableThatCannotBeOpenedSaysWhy) {
    struct Case {
        const char* name;
        void (*fault)(Device&);
        const char* said;
    } cases[] = {
        {"claimed by another program", [](Device& d) { d.faults.claim_error = LIBUSB_ERROR_BUSY; },
         "занят другой программой"},
        {"not permitted", [](Device& d) { d.faults.open_error = LIBUSB_ERROR_ACCESS; },
         "нет доступа — установите правило udev"},
        {"serial driver not ours to detach",
         [](Device& d) {
             d.faults.detach_errno = EPERM;
             d.faults.claim_error = LIBUSB_ERROR_BUSY;
         },
         "нет доступа — установите правило udev"},
        {"gone as it is opened", [](Device& d) { d.faults.open_error = LIBUSB_ERROR_NO_DEVICE; },
         "не подключен: подключите кабель"},
        {"pulled out after the search", [](Device& d) { d.present = false; },
         "не подключен: подключите кабель"},
    };
    for (const std::string serial : {"A50285BI", ""}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (serial.empty() ? ", no serial" : ""));
            Device& chip = Plug(Ft232r(serial));
            FtdiBackend& cable = Cable();
            ASSERT_EQ(cable.PortCount(), 1);
            cable.SelectPort(1);
            const std::string name = cable.PortName();
            c.fault(chip);
            cable.SetPin(kPinReset, true);
            const std::string problem = cable.SelectedPortProblem();
            EXPECT_EQ(problem.rfind(name + ": ", 0), 0u) << problem;
            EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
            EXPECT_TRUE(chip.Requests(kBitmode).empty()) << "nothing driven";
            EXPECT_TRUE(cable.GetPin(kPinMiso)) << "an unopened cable's inputs read high";
            ExpectEverythingGivenBack();
        }
    }
}

// A terminal that has the adapter's serial port open keeps it: libusb would take the interface
// from the serial driver and cut the terminal off, so the cable is refused as busy, naming the
// program; once the terminal has closed the port, the cable opens.
TEST_F(LibftdiCable, AnAdapterWhoseSerialPortATerminalHoldsIsBusyAndLeftToIt) {
    Device& chip = Plug(Ft232r("A50285BI", {1, 4}));
    std::filesystem::create_directories(system_.Path("sys/bus/usb/devices/1-1.4:1.0/ttyUSB0"));
    std::filesystem::create_directories(system_.Path("proc/4242/fd"));
    system_.Write("proc/4242/comm", "minicom\n");
    std::filesystem::create_symlink("/dev/ttyUSB0", system_.Path("proc/4242/fd/3"));
    FtdiBackend& cable = Cable();
    ASSERT_EQ(cable.PortCount(), 1);
    cable.SelectPort(1);
    cable.SetPin(kPinReset, true);
    EXPECT_EQ(cable.SelectedPortProblem(),
              "USB FT232R A50285BI «FT232R USB UART»: занят другой программой: его "
              "последовательный порт открыт в minicom (процесс 4242, /dev/ttyUSB0). Закройте ее "
              "и повторите.");
    EXPECT_TRUE(chip.serial_driver) << "the terminal keeps its port";
    EXPECT_EQ(chip.handles, 0);
    EXPECT_TRUE(chip.Requests(kBitmode).empty()) << "nothing driven";

    std::filesystem::remove(system_.Path("proc/4242/fd/3"));
    cable.LetGo();
    cable.SelectPort(1);
    cable.SetPin(kPinReset, true);
    EXPECT_EQ(cable.SelectedPortProblem(), "");
    EXPECT_FALSE(chip.Requests(kBitmode).empty());
}

// An engine that does not answer the bogus command in step is refused with that reason, not with
// an earlier refusal's: here the other program that held the device before.
TEST_F(LibftdiCable, AnEngineOutOfStepIsRefusedForItsOwnReason) {
    Device device = Ft232h("FT9ZQ1");
    device.faults.claim_error = LIBUSB_ERROR_BUSY;
    Device& chip = Plug(device);
    FtdiBackend& cable = Cable(CableFile{});
    ASSERT_EQ(cable.PortCount(), 1);
    cable.SelectPort(1);
    cable.SetPin(kPinReset, true);
    EXPECT_NE(cable.SelectedPortProblem().find("занят другой программой"), std::string::npos);
    chip.faults.claim_error = 0;
    chip.faults.engine_out_of_step = true;
    cable.LetGo();
    cable.SetPin(kPinReset, true);
    EXPECT_EQ(cable.SelectedPortProblem(),
              "USB FT232H FT9ZQ1 «Single RS232-HS»: не переходит в режим программирования (нет "
              "ответа). Подключите кабель заново.");
    EXPECT_EQ(chip.outputs, 0) << "every pin an input";
    EXPECT_EQ(chip.handles, 0);
}

// A cable pulled out in the middle of a run: the reads answer high, the user is told, and letting
// go neither hangs nor leaves anything open.
TEST_F(LibftdiCable, ACablePulledOutMidTransferSaysSo) {
    for (const bool h : {false, true}) {
        SCOPED_TRACE(h ? "FT232H" : "FT232R");
        Device& chip = Plug(h ? Ft232h("FT9ZQ1") : Ft232r("A50285BI"));
        FtdiBackend& cable = Opened();
        chip.faults.unplug_after_bytes = static_cast<long>(chip.written.size()) + 10;
        for (int i = 0; i < 20; ++i) cable.WriteByte(0x55);
        EXPECT_EQ(cable.ReadByte(), 0xFF);
        EXPECT_FALSE(chip.present);
        EXPECT_NE(cable.SelectedPortProblem().find(
                      "связь прервалась (кабель отключен от USB). Подключите кабель заново."),
                  std::string::npos)
            << cable.SelectedPortProblem();
        EXPECT_TRUE(cable.GetPin(kPinMiso));
        cable.LetGo();
        EXPECT_EQ(chip.handles, 0);
        ExpectEverythingGivenBack();
    }
}

// libftdi would wait for ever on a chip that stops answering while it stays on the bus (its read
// resubmits after every timeout): the cable gives up once nothing has moved for the stall limit,
// says so, and gives every transfer back.
TEST_F(LibftdiCable, AChipThatStopsAnsweringIsGivenUpNotWaitedOnForEver) {
    for (const bool h : {false, true}) {
        SCOPED_TRACE(h ? "FT232H" : "FT232R");
        stall_limit_ = std::chrono::milliseconds(50);
        Device& chip = Plug(h ? Ft232h("FT9ZQ1") : Ft232r("A50285BI"));
        FtdiBackend& cable = Opened();
        chip.faults.timeouts = 1 << 30;
        cable.WriteByte(0x55);
        EXPECT_EQ(cable.ReadByte(), 0xFF);
        EXPECT_NE(cable.SelectedPortProblem().find("связь прервалась (кабель не отвечает)"),
                  std::string::npos)
            << cable.SelectedPortProblem();
        EXPECT_GT(chip.faults.timeouts, 0) << "the stand-in never timed a transfer out";
        chip.faults.timeouts = 0;
        chip.starved = false;
        cable.LetGo();
        ExpectEverythingGivenBack();
    }
}

// An FT232AM or FT232BM shares the FT232R's product number but has no synchronous bit-bang: it is
// listed under its own name (libftdi's: an AM without a serial number is a BM to it) with why it
// cannot serve, and a run on it is refused for that reason without the device being opened.
TEST_F(LibftdiCable, AnFt232amOrBmIsListedWithWhyItCannotServeAndNeverOpened) {
    using usb_stand_in::ChipKind;
    struct Case {
        ChipKind kind;
        const char* serial;
        const char* name;
    } cases[] = {
        {ChipKind::Ft232bm, "FTBM0001", "USB FT232BM FTBM0001 «USB <-> Serial»"},
        {ChipKind::Ft232am, "FTAM0001", "USB FT232AM FTAM0001 «USB <-> Serial»"},
        {ChipKind::Ft232am, "", "USB FT232BM (без серийного номера, шина 1-3) «USB <-> Serial»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device& older = Plug(OlderFt232(c.kind, c.serial));
        Device& r = Plug(Ft232r("A50285BI", {4}));
        FtdiBackend& cable = Cable();
        ASSERT_EQ(cable.PortCount(), 2);
        const std::string why =
            std::string(c.name) + ": микросхема " + std::string(c.name).substr(4, 7) +
            " не умеет синхронный bit-bang, без которого кабель не "
            "программирует; нужен кабель на FT232R, FT232H, FT2232 или FT4232H.";
        EXPECT_EQ(cable.Problems(), std::vector<std::string>{why});
        int number = 0;
        for (int i = 1; i <= 2; ++i) {
            cable.SelectPort(static_cast<std::uint8_t>(i));
            if (cable.PortName() == c.name) number = i;
        }
        ASSERT_NE(number, 0) << "listed under its own name";
        cable.SelectPort(static_cast<std::uint8_t>(number));
        cable.SetPin(kPinReset, true);
        EXPECT_EQ(cable.SelectedPortProblem(), why);
        EXPECT_TRUE(older.controls.empty()) << "not touched";
        EXPECT_EQ(TheBus().calls["libusb_claim_interface"], 0);
        cable.SelectPort(static_cast<std::uint8_t>(3 - number));
        cable.SetPin(kPinReset, true);
        EXPECT_EQ(cable.SelectedPortProblem(), "") << "the FT232R beside it serves";
        EXPECT_FALSE(r.Requests(kBitmode).empty());
        ExpectEverythingGivenBack();
    }
}

// The search can be out of date (another adapter with the same serial number plugged in since):
// the chip libftdi finds when it opens the device has the last word, and the device is given back
// untouched.
TEST_F(LibftdiCable, AnFt232bmFoundOnlyWhenOpenedIsRefusedAndGivenBackUntouched) {
    Device& chip = Plug(Ft232r("A50285BI"));
    FtdiBackend& cable = Cable();
    ASSERT_EQ(cable.PortCount(), 1);
    cable.SelectPort(1);
    chip.kind = usb_stand_in::ChipKind::Ft232bm;
    cable.SetPin(kPinReset, true);
    EXPECT_EQ(cable.SelectedPortProblem(),
              "USB FT232R A50285BI «FT232R USB UART»: микросхема FT232BM не умеет синхронный "
              "bit-bang, без которого кабель не программирует; нужен кабель на FT232R, FT232H, "
              "FT2232 или FT4232H.");
    EXPECT_TRUE(chip.Requests(kBitmode).empty()) << "nothing driven";
    EXPECT_EQ(chip.handles, 0);
    EXPECT_TRUE(chip.serial_driver) << "a serial port still";
}

namespace {

// A run through the real libftdi on the FT232R ISP adapter, interrupted by `signal_number`; the
// stand-in says how the chip is left when the device is closed.
void InterruptedRun(int signal_number) {
    TheBus().Clear();
    TheBus().Add(Ft232r("A50285BI"));
    TheBus().on_close = [](const Device& d) {
        std::fprintf(stderr, "closed: mode %d, driven %02x\n", d.mode, d.outputs);
    };
    ScopedPortLibrary binding(std::make_unique<FtdiBackend>(
        CableFile{}, MakeLibftdiLibrary(kFtdiStallLimit, "/nonexistent-system-root")));
    OpenTVicPort();
    SetLPTNumber(1);
    ReleaseCableOnInterrupt();
    SetPin(kPinReset, false);
    std::raise(signal_number);
    SetPin(kPinSck, true);  // the run goes on until it next uses the port
    std::fprintf(stderr, "still running\n");
    std::exit(0);
}

}  // namespace

// Ctrl+C or a kill in the middle of a run: the process ends by the signal, the cable closed first
// with every pin an input (the chip kept out of its serial mode, whose TXD and RTS# would drive SCK
// and MOSI).
TEST(LibftdiCableDeathTest, AnInterruptedRunLetsTheCableGoFirst) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        EXPECT_EXIT(InterruptedRun(signal_number), ::testing::KilledBySignal(signal_number),
                    "closed: mode 4, driven 00\n$");
    }
}
