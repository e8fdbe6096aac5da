#include "hardware/ftdi_backend.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "hardware/clock.hpp"
#include "hardware/simulated_ftdi.hpp"
#include "hardware/spi.hpp"
#include "support/ftdi_cable_files.hpp"

using namespace vertanum::hardware;

namespace {

// The parallel cable's wiring on the bit-bang pins.
constexpr std::uint8_t kDrive1 = 0x01, kSense1 = 0x04, kSck = 0x10, kMosi = 0x20, kMiso = 0x40,
                       kReset = 0x80;

// Stands in for libftdi and a device in synchronous bit-bang mode, with an SPI target on its
// pins: the target takes MOSI on a rising SCK and puts the next bit of its answer on MISO on a
// falling one. A sample is the pins just before a state goes out. DRIVE1 is looped to SENSE1.
struct FakeUsb {
    std::vector<FtdiDeviceInfo> devices = {{kFt232rProduct, "A50285BI", "FT232R USB UART"}};
    std::vector<std::string> list_problems;
    std::string unavailable;
    int searches = 0;
    int open_error = 0;
    int transfer_error = 0;
    int baud_error = 0;
    // Every rate asked, with the number of exchanges made before it.
    std::vector<std::pair<int, std::size_t>> rates;
    std::vector<std::string> opened;
    int closes = 0;
    std::uint8_t outputs = 0;
    std::uint8_t mode = 0;
    std::vector<std::vector<std::uint8_t>> transfers;
    std::vector<std::uint64_t> transfer_ticks;
    // The target.
    std::uint8_t pins = 0;
    std::vector<std::uint8_t> received;
    unsigned shift_in = 0;
    int bits_in = 0;
    // What the target puts on MISO while the byte of that number (from 0) is clocked; MISO is
    // high in the other bytes.
    std::map<std::size_t, std::uint8_t> answers;
};

class FakeFtdi : public FtdiLibrary {
  public:
    explicit FakeFtdi(FakeUsb& usb) : u_(usb) {}
    std::string Unavailable() const override { return u_.unavailable; }
    std::vector<FtdiDeviceInfo> List(std::vector<std::string>& problems) override {
        ++u_.searches;
        problems.insert(problems.end(), u_.list_problems.begin(), u_.list_problems.end());
        return u_.devices;
    }
    int Open(const FtdiDeviceInfo& device) override {
        if (u_.open_error != 0) return -u_.open_error;
        u_.opened.push_back(device.serial);
        return 0;
    }
    FtdiChip Chip() const override { return FtdiChip::Ft232r; }
    int SetBitmode(std::uint8_t outputs, std::uint8_t mode) override {
        u_.outputs = outputs;
        u_.mode = mode;
        return 0;
    }
    int SetBaudrate(int rate) override {
        if (u_.baud_error != 0) return -u_.baud_error;
        u_.rates.emplace_back(rate, u_.transfers.size());
        return 0;
    }
    int SetLatencyTimer(std::uint8_t) override { return 0; }
    int Purge() override { return 0; }
    void Close() override { ++u_.closes; }
    // Synchronous bit-bang: a sample for every state, the pins just before it.
    int Transfer(std::span<const std::uint8_t> states, std::span<std::uint8_t> samples) override {
        // A queue that has grown long goes between two instructions, at most one over.
        EXPECT_LE(states.size(), kFtdiExchangeLimit + 16 * 16);
        EXPECT_EQ(samples.size(), states.size());
        if (u_.transfer_error != 0) return -u_.transfer_error;
        u_.transfers.emplace_back(states.begin(), states.end());
        u_.transfer_ticks.push_back(CurrentClock().Ticks());
        for (std::size_t i = 0; i < states.size(); ++i) {
            samples[i] = u_.pins;
            Put(states[i]);
        }
        return 0;
    }
    std::string LastError() const override { return "LIBUSB_ERROR_NO_DEVICE"; }

  private:
    void Put(std::uint8_t state) {
        const bool rising = (state & kSck) && !(u_.pins & kSck);
        const bool falling = !(state & kSck) && (u_.pins & kSck);
        std::uint8_t pins =
            static_cast<std::uint8_t>((state & u_.outputs) | (u_.pins & ~u_.outputs));
        pins = static_cast<std::uint8_t>((pins & ~kSense1) | ((pins & kDrive1) ? kSense1 : 0));
        if (rising) {
            u_.shift_in = (u_.shift_in << 1) | ((state & kMosi) ? 1u : 0u);
            if (++u_.bits_in == 8) {
                u_.received.push_back(static_cast<std::uint8_t>(u_.shift_in));
                u_.bits_in = 0;
                u_.shift_in = 0;
            }
        }
        if (falling) {
            const auto answer = u_.answers.find(u_.received.size());
            const bool miso =
                answer == u_.answers.end() || ((answer->second >> (7 - u_.bits_in)) & 1u) != 0;
            pins = static_cast<std::uint8_t>((pins & ~kMiso) | (miso ? kMiso : 0));
        }
        u_.pins = pins;
    }
    FakeUsb& u_;
};

CableFile Lpt() {
    return vertanum::testing::LptWiredFtdiCables();
}

// States in each half bit at the default phase.
const unsigned kHeld = BitbangStatesPerPhase(kFtdiDefaultPhaseUs);

// `state` held a whole phase.
std::vector<std::uint8_t> Held(std::uint8_t state) {
    return std::vector<std::uint8_t>(kHeld, state);
}

}  // namespace

TEST(UsbCable, DevicesAreListedBySerialNumberAndKnownAgainInAnotherOrder) {
    FakeUsb usb;
    usb.devices = {{kFt232hProduct, "FT9ZQ1", "Single RS232-HS"},
                   {kFt232rProduct, "A50285BI", "FT232R USB UART"}};
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    ASSERT_TRUE(cable.Open());
    ASSERT_EQ(cable.PortCount(), 2);
    cable.SelectPort(1);
    EXPECT_EQ(cable.PortName(), "USB FT232R A50285BI «FT232R USB UART»");
    EXPECT_EQ(cable.PortKey(), "ftdi:A50285BI");
    cable.SelectPort(2);
    EXPECT_EQ(cable.PortName(), "USB FT232H FT9ZQ1 «Single RS232-HS»");
    EXPECT_EQ(cable.PortKey(), "ftdi:FT9ZQ1");
    // A third cable plugged in: counted afresh, and the selection follows its device.
    usb.devices.push_back({kFt232rProduct, "A10000", "FT232R USB UART"});
    EXPECT_EQ(cable.PortCount(), 3);
    EXPECT_EQ(cable.PortKey(), "ftdi:FT9ZQ1");
    cable.SelectPort(1);
    EXPECT_EQ(cable.PortKey(), "ftdi:A10000");
    EXPECT_TRUE(usb.opened.empty()) << "listing opens no device";
}

TEST(UsbCable, PinOperationsAreOneTransferEachAndInputsAreSampled) {
    FakeUsb usb;
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinReset, true);
    ASSERT_EQ(usb.opened, std::vector<std::string>{"A50285BI"});
    EXPECT_EQ(usb.outputs, kDrive1 | 0x02 | kSck | kMosi | kReset) << "only the outputs drive";
    EXPECT_EQ(usb.transfers, (std::vector<std::vector<std::uint8_t>>{Held(kReset)}));
    cable.SetPin(kPinLoopDrive1, true);
    cable.SetPin(4, true);  // not a cable line: remembered, nothing sent
    EXPECT_EQ(usb.transfers.back(), Held(kReset | kDrive1));
    EXPECT_TRUE(cable.GetPin(4));
    const std::size_t before = usb.transfers.size();
    EXPECT_TRUE(cable.GetPin(kPinLoopDrive1)) << "an output answers its level";
    EXPECT_EQ(usb.transfers.size(), before);
    EXPECT_TRUE(cable.GetPin(kPinLoopSense1)) << "the loop-back carries DRIVE1";
    cable.SetPin(kPinLoopDrive1, false);
    EXPECT_FALSE(cable.GetPin(kPinLoopSense1));
    EXPECT_EQ(usb.transfers.size(), before + 3);
}

TEST(UsbCable, AnInstructionAndItsAnswerAreOneTransfer) {
    FakeUsb usb;
    usb.answers = {{3, 0x1E}};
    VirtualClock clock;
    ScopedClock scoped(clock);
    ScopedPortLibrary binding(
        std::make_unique<FtdiBackend>(Lpt(), std::make_unique<FakeFtdi>(usb)));
    OpenTVicPort();
    SetLPTNumber(1);
    SetPin(kPinSck, false);  // opens the device
    usb.transfers.clear();
    TSPI spi;
    spi.WriteByte(0x30);
    spi.WriteByte(0x00);
    spi.WriteByte(0x02);
    EXPECT_TRUE(usb.transfers.empty()) << "bytes written wait for the answer";
    EXPECT_EQ(spi.ReadByte(), 0x1E);
    ASSERT_EQ(usb.transfers.size(), 1u);
    EXPECT_EQ(usb.received, (std::vector<std::uint8_t>{0x30, 0x00, 0x02, 0x00}))
        << "the target clocks in what MOSI held, the read's MOSI staying at the last bit";
    // Three bytes written share their SCK-low phases: 3 × 16 + 1, then the read's 16, each the
    // link's phase long.
    EXPECT_EQ(usb.transfers[0].size(), (3u * 16 + 1 + 16) * BitbangStatesPerPhase(spi.Phase()));
}

TEST(UsbCable, AByteWrittenIsTheLinksPinSequence) {
    FakeUsb usb;
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinReset, true);
    usb.transfers.clear();
    cable.WriteByte(0xAC);
    cable.Flush();
    std::vector<std::uint8_t> expected;
    for (int bit : {1, 0, 1, 0, 1, 1, 0, 0}) {
        const std::uint8_t mosi = bit ? kMosi : 0;
        expected.insert(expected.end(), kHeld, kReset | mosi);         // MOSI set, SCK low
        expected.insert(expected.end(), kHeld, kReset | mosi | kSck);  // SCK high
    }
    expected.insert(expected.end(), kHeld, kReset);  // SCK low, MOSI at bit 0
    ASSERT_EQ(usb.transfers.size(), 1u);
    EXPECT_EQ(usb.transfers[0], expected);
    EXPECT_EQ(usb.received, std::vector<std::uint8_t>{0xAC});
    EXPECT_FALSE(cable.GetPin(kPinMosi));
    EXPECT_FALSE(cable.GetPin(kPinSck));
}

TEST(UsbCable, InvertedLinesAreTurnedOverBothWays) {
    FakeUsb usb;
    CableFile cables;
    CableEntry entry;
    entry.kind = CableEntry::Kind::Ftdi;
    entry.name = "A50285BI";
    entry.wiring.Of(CableLine::Reset).inverted = true;
    entry.wiring.Of(CableLine::Miso).inverted = true;
    cables.entries.push_back(entry);
    FtdiBackend cable(cables, std::make_unique<FakeFtdi>(usb));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinReset, false);
    EXPECT_EQ(usb.transfers.back(), Held(kReset));
    usb.pins = kMiso;
    EXPECT_FALSE(cable.GetPin(kPinMiso));
    usb.pins = 0;
    usb.answers = {{0, 0x00}};
    EXPECT_EQ(cable.ReadByte(), 0xFF);
}

// A bit-bang cable holds a wait as idle states behind the instruction, timed by its own clock:
// the host neither waits nor makes a round trip for it.
TEST(UsbCable, TheWaitAfterAnInstructionIsHeldInTheStreamBehindIt) {
    FakeUsb usb;
    VirtualClock clock;
    ScopedClock scoped(clock);
    ScopedPortLibrary binding(
        std::make_unique<FtdiBackend>(Lpt(), std::make_unique<FakeFtdi>(usb)));
    OpenTVicPort();
    SetLPTNumber(1);
    SetPin(kPinSck, false);
    TSPI spi;
    usb.transfers.clear();
    spi.WriteByte(0x40);
    spi.WriteByte(0x00);
    const std::uint64_t before_wait = clock.Ticks();
    spi.Wait(4500);
    EXPECT_TRUE(usb.transfers.empty()) << "the wait goes out with the instruction";
    EXPECT_LT(clock.Ticks() - before_wait, static_cast<std::uint64_t>(4500 * spi.ClockFactor));
    PortBytePath()->Flush();
    std::size_t states = 0;
    for (const auto& transfer : usb.transfers) states += transfer.size();
    const double state_us = BitbangStateUs(BitbangRate(spi.Phase()));
    EXPECT_GE(states,
              (2u * 16 + 1) * BitbangStatesPerPhase(spi.Phase()) + BitbangStates(4500, state_us));
}

// libftdi cuts an exchange into its own chunks and keeps them in flight: the cable hands it a
// whole queue at once, and a queue that has grown to the limit goes between two bytes, the
// answer after it read right.
TEST(UsbCable, AQueueGoesInOneExchangeUntilItGrowsLongAndTheAnswerIsRightAfterIt) {
    FakeUsb usb;
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinSck, false);
    const std::size_t per_byte = 16 * kHeld;
    // 70 bytes, many chunks of libftdi's: one exchange.
    usb.transfers.clear();
    usb.answers = {{usb.received.size() + 70, 0xA5}};
    for (int i = 0; i < 70; ++i) cable.WriteByte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(cable.ReadByte(), 0xA5);
    ASSERT_EQ(usb.transfers.size(), 1u);
    EXPECT_EQ(usb.transfers[0].size(), (70u * 16 + 1 + 16) * kHeld);
    // Past the limit: the queue goes out before the byte that would take it further.
    usb.transfers.clear();
    // The limit: a quarter of a second of states.
    const std::size_t limit =
        BitbangExchangeLimit(BitbangStateUs(BitbangRate(kFtdiDefaultPhaseUs)));
    EXPECT_EQ(limit, static_cast<std::size_t>(kFtdiExchangeTimeUs / kFtdiDefaultPhaseUs));
    const std::size_t bytes = limit / per_byte + 3;
    usb.answers = {{usb.received.size() + bytes, 0x3C}};
    for (std::size_t i = 0; i < bytes; ++i) cable.WriteByte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(cable.ReadByte(), 0x3C);
    ASSERT_EQ(usb.transfers.size(), 2u);
    EXPECT_GE(usb.transfers[0].size(), limit);
    EXPECT_LT(usb.transfers[0].size(), limit + per_byte);
    // Every byte reached the target whole and in order across the two exchanges.
    ASSERT_GE(usb.received.size(), bytes + 1);
    for (std::size_t i = 0; i < bytes; ++i) {
        ASSERT_EQ(usb.received[usb.received.size() - bytes - 1 + i], static_cast<std::uint8_t>(i));
    }
}

TEST(UsbCable, ACableThatCannotBeOpenedIsExplainedAndAskedAgainOnlyAfterLetGo) {
    struct Case {
        int error;
        const char* said;
    } cases[] = {{EACCES, "нет доступа — установите правило udev"},
                 {EBUSY, "занят другой программой"},
                 {ENODEV, "не подключен: подключите кабель"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        FakeUsb usb;
        usb.open_error = c.error;
        FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
        cable.Open();
        cable.SelectPort(1);
        cable.SetPin(kPinSck, true);
        EXPECT_TRUE(cable.GetPin(kPinMiso)) << "an unopened cable's inputs read high";
        ASSERT_EQ(cable.Problems().size(), 1u);
        EXPECT_NE(cable.Problems()[0].find("USB FT232R A50285BI"), std::string::npos);
        EXPECT_NE(cable.Problems()[0].find(c.said), std::string::npos) << cable.Problems()[0];
        usb.open_error = 0;
        cable.SetPin(kPinSck, false);
        EXPECT_TRUE(usb.opened.empty()) << "a refused cable is not asked again at every pin";
        cable.LetGo();
        cable.SetPin(kPinSck, true);
        EXPECT_EQ(usb.opened.size(), 1u);
        EXPECT_TRUE(cable.Problems().empty());
    }
}

TEST(UsbCable, ACablePulledOutReadsHighAndSaysSo) {
    FakeUsb usb;
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinSck, false);
    usb.transfer_error = ENODEV;
    cable.WriteByte(0x20);
    EXPECT_EQ(cable.ReadByte(), 0xFF);
    ASSERT_EQ(cable.Problems().size(), 1u);
    EXPECT_NE(cable.Problems()[0].find("связь прервалась"), std::string::npos);
    EXPECT_TRUE(cable.GetPin(kPinMiso));
    cable.LetGo();
    EXPECT_EQ(usb.closes, 1);
}

TEST(UsbCable, WhatTheSearchFoundWrongIsSaid) {
    FakeUsb usb;
    usb.list_problems = {"Кабель USB FT232R найден, но недоступен."};
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    cable.Open();
    EXPECT_EQ(cable.PortCount(), 1);
    EXPECT_EQ(cable.Problems(), usb.list_problems);
    // Without the library no cable is listed, and the user learns which package is missing.
    usb.unavailable = "Библиотека libftdi1.so.2 не найдена.";
    EXPECT_EQ(cable.PortCount(), 0);
    EXPECT_EQ(cable.Problems(), std::vector<std::string>{usb.unavailable});
}

// The window counts the ports whenever it enables its commands; a search opens every device.
TEST(UsbCable, CountingOftenDoesNotSearchOften) {
    FakeUsb usb;
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb), std::chrono::hours(1));
    cable.Open();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cable.PortCount(), 1);
    EXPECT_EQ(usb.searches, 1);
}

// What libftdi 1.5 programs for a rate: in bit-bang 4 × the rate asked, on the FT232R's 3 MHz
// baud clock or the H series' 12 MHz one (index bit 9 chooses it, the low byte the interface).
TEST(UsbCableClock, TheBaudDivisorIsLibftdisForEachChip) {
    struct Case {
        FtdiChip chip;
        int rate;
        bool bitbang;
        std::uint16_t value, index;
        int baud;
    } cases[] = {
        {FtdiChip::Ft232r, 15625, true, 48, 0, 62500},
        {FtdiChip::Ft232r, 5208, true, 144, 0, 20833},  // 4 × 5208 = 20 832: 144 exactly
        {FtdiChip::Ft232r, 62500, false, 48, 0, 62500},
        {FtdiChip::Ft232r, 250000, true, 3, 0, 1000000},
        {FtdiChip::Ft232r, 750000, true, 0, 0, 3000000},
        {FtdiChip::Ft232h, 15625, true, 192, 0x0201, 62500},
        {FtdiChip::Ft232r, 9600, false, 0x4138, 0, 9600},  // 312.5: the half coded 0b001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const LibftdiBaudRequest request = LibftdiBaudrate(c.chip, c.rate, c.bitbang);
        EXPECT_EQ(request.value, c.value);
        EXPECT_EQ(request.index, c.index);
        EXPECT_EQ(request.baud, c.baud);
    }
}

// The FT232R's state is the phase: one state a phase, as long as FTDI's formula makes it from
// the divisor libftdi programs, never shorter than the phase nor than 1 µs; a phase longer than
// the longest state is made of equal whole states.
TEST(UsbCableClock, TheBitbangStateIsThePhaseNeverShorter) {
    struct Case {
        double phase;
        int rate;
        double state;
        unsigned states;
    } cases[] = {
        {0.5, 15625, 1.0, 1},  // no shorter than 1 µs
        {1.0, 15625, 1.0, 1},  // divisor 48
        {3.0, 5208, 3.0, 1},   // the AVRs' safe phase: divisor 144
        {kFtdiDefaultPhaseUs, 3906, 4.0, 1},
        {8.0, 1953, 8.0, 1},          // the AT89S53's: divisor 384
        {1000.0, 62, 252.015625, 4},  // four states of at least 250 µs: 96 774 eighths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(BitbangRate(c.phase), c.rate);
        EXPECT_NEAR(BitbangStateUs(c.rate), c.state, 1e-4);
        EXPECT_EQ(BitbangStatesPerPhase(c.phase), c.states);
    }
    // Every phase: whole states no shorter than it, accepted by libftdi, within a few eighths
    // of the divisor (1/384 µs each) of the phase's share.
    for (double phase = 0.25; phase < 2000.0; phase *= 1.037) {
        SCOPED_TRACE(phase);
        const int rate = BitbangRate(phase);
        const double state = BitbangStateUs(rate);
        const unsigned states = BitbangStatesPerPhase(phase);
        EXPECT_NE(LibftdiBaudrate(FtdiChip::Ft232r, rate, true).baud, 0);
        EXPECT_GE(state, kFtdiShortestStateUs - 1e-9);
        EXPECT_GE(states * state, phase - 1e-9);
        const double share = std::max(phase / states, kFtdiShortestStateUs);
        EXPECT_LT(state, share * (1.0 + 1.0 / rate) + 0.01);
        if (phase <= kFtdiLongestStateUs) {
            EXPECT_EQ(states, 1u);
        }
    }
}

// A phase made longer in the middle of a run (the link slowing down) is programmed after the
// states queued at the old one have gone out, so that none of them is lengthened or shortened;
// a rate the cable no longer takes ends the run as a cable come off.
TEST(UsbCableClock, ALongerPhaseMidRunIsProgrammedAfterTheStatesQueuedAtTheLast) {
    FakeUsb usb;
    FtdiBackend cable(Lpt(), std::make_unique<FakeFtdi>(usb));
    cable.Open();
    cable.SelectPort(1);
    cable.SetMinimumPhase(3.0);
    cable.SetPin(kPinSck, false);  // opens the device at 3 µs
    ASSERT_EQ(usb.rates, (std::vector<std::pair<int, std::size_t>>{{5208, 0}}));
    const std::size_t opened = usb.transfers.size();
    cable.WriteByte(0xAC);
    cable.WriteByte(0x53);
    EXPECT_EQ(usb.transfers.size(), opened) << "queued";
    cable.SetMinimumPhase(6.0);
    ASSERT_EQ(usb.transfers.size(), opened + 1) << "the bytes at 3 µs went out first";
    EXPECT_EQ(usb.transfers.back().size(), 2u * 16 + 1);
    ASSERT_EQ(usb.rates.size(), 2u);
    EXPECT_EQ(usb.rates[1], std::make_pair(2604, opened + 1));
    EXPECT_DOUBLE_EQ(cable.PhaseMicroseconds(), 6.0);
    EXPECT_NE(cable.PortDescription().find("(состояние 6.00 мкс), полупериод SCK 6.00 мкс"),
              std::string::npos)
        << cable.PortDescription();
    cable.SetMinimumPhase(6.0);
    EXPECT_EQ(usb.rates.size(), 2u) << "the same phase again asks nothing";
    usb.answers = {{usb.received.size() + 1, 0x1E}};
    cable.WriteByte(0x30);
    EXPECT_EQ(cable.ReadByte(), 0x1E);
    ASSERT_GE(usb.received.size(), 2u);
    EXPECT_EQ(usb.received[usb.received.size() - 2], 0x30) << "the byte before the read's";

    // Phases longer than the longest state: 500 µs and 1000 µs are two and four states of the
    // same rate. A read queued at the one is read back as it was clocked, at that one.
    cable.SetMinimumPhase(500.0);
    const std::size_t rates = usb.rates.size();
    EXPECT_DOUBLE_EQ(cable.PhaseMicroseconds(), 2 * BitbangStateUs(62));
    usb.answers = {{usb.received.size() + 1, 0x5A}};
    cable.WriteByte(0x30);
    cable.QueueRead();
    cable.SetMinimumPhase(1000.0);
    EXPECT_EQ(usb.rates.size(), rates) << "the same rate";
    EXPECT_DOUBLE_EQ(cable.PhaseMicroseconds(), 4 * BitbangStateUs(62));
    EXPECT_EQ(cable.CollectReads(), std::vector<std::uint8_t>{0x5A});
    EXPECT_EQ(usb.transfers.back().size(), (16u + 1 + 16) * 2) << "phases of 2 states";

    usb.baud_error = EIO;
    cable.SetMinimumPhase(12.0);
    EXPECT_EQ(cable.ReadByte(), 0xFF);
    ASSERT_EQ(cable.Problems().size(), 1u);
    EXPECT_NE(cable.Problems()[0].find("связь прервалась"), std::string::npos);
}

namespace {

struct Mode {
    const char* name;
    FtdiDeviceInfo device;
    FtdiChip chip;
    CableDefinition wiring;
};

std::vector<Mode> Modes() {
    return {
        {"FT232R", SimulatedFtdiLibrary::Ft232r(), FtdiChip::Ft232r, CableDefinition::LptWiring()},
        {"FT232H", SimulatedFtdiLibrary::Ft232h(), FtdiChip::Ft232h,
         CableDefinition::MpsseWiring()}};
}

}  // namespace

// The FT232R goes into synchronous bit-bang with only the cable's outputs driven and a state as
// long as the phase (4 µs by default: the divisor 192 on its 3 MHz clock, 16 states a baud); the
// FT232H into its serial engine, checked in step, at the divisor of the phase.
TEST(UsbCableClock, OpeningSendsTheModeTheDivisorAndThePins) {
    {
        FtdiSimulationSession session(ChipType::ATmega8);
        SetLPTNumber(1);
        SetPin(kPinReset, true);
        const auto& requests = session.Library().Requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0], (FtdiRequest{kSioSetBitmode, 0x04 << 8 | 0xB3, 1}))
            << "DRIVE1, DRIVE2, SCK, MOSI and RESET driven";
        EXPECT_EQ(requests[1], (FtdiRequest{kSioSetBaudrate, 192, 0}));
        EXPECT_EQ(session.Library().Written(), Held(kReset));
    }
    {
        FtdiSimulationSession session(ChipType::ATmega8, {}, {}, CableDefinition::MpsseWiring(),
                                      SimulatedFtdiLibrary::Ft232h(), FtdiChip::Ft232h);
        session.Backend().SetMinimumPhase(2.5);
        SetLPTNumber(1);
        SetPin(kPinReset, true);
        EXPECT_EQ(session.Library().Requests()[1], (FtdiRequest{kSioSetBitmode, 0x02 << 8, 1}));
        // 2.5 µs at 60 MHz: 150 clocks, the divisor 149.
        const std::vector<std::uint8_t> expected = {0xAA, 0x8A, 0x97, 0x8D, 0x85, 0x86,
                                                    149,  0,    0x80, 0x08, 0x0B};
        EXPECT_EQ(session.Library().Written(), expected);
        EXPECT_TRUE(session.Backend().UsesMpsse());
        EXPECT_DOUBLE_EQ(session.Backend().PhaseMicroseconds(), 2.5);
    }
}

// Every SCK phase the simulated chip sees lasts at least the link's minimum, and not a state (or
// a master clock) more.
TEST(UsbCableClock, EveryPhaseLastsTheMinimumByTheCablesClock) {
    ChipFaults fast;
    fast.clock_hz = 16e6;  // a chip that follows every phase tried here
    for (const Mode& mode : Modes()) {
        for (const double minimum : {0.0, 0.5, 1.0, 2.5, 5.3}) {
            SCOPED_TRACE(std::string(mode.name) + " " + std::to_string(minimum));
            FtdiSimulationSession session(ChipType::ATmega8, fast, {}, mode.wiring, mode.device,
                                          mode.chip);
            // The link hands the cable its phase: the one asked for, or its own default.
            ScopedSckPhase requested(minimum > 0.0 ? std::optional<double>(minimum) : std::nullopt);
            SetLPTNumber(1);
            SetPin(kPinSck, false);
            SetPin(kPinReset, false);
            TSPI spi;
            spi.Wait(30000);
            spi.WriteByte(0xAC);
            spi.WriteByte(0x53);
            const std::uint8_t echo = spi.ReadByte();
            spi.WriteByte(0x00);
            EXPECT_EQ(echo, 0x53) << "the chip answers Programming Enable";
            const double want = spi.Phase();
            if (minimum > 0.0) {
                EXPECT_DOUBLE_EQ(want, minimum);
            }
            // The FT232R's state is never shorter than 1 µs and comes within a few of its
            // divisor's eighths (1/384 µs each) of the phase; the serial engine's half period
            // within a master clock.
            const bool r = mode.chip == FtdiChip::Ft232r;
            const double shortest = r ? std::max(want, kFtdiShortestStateUs) : want;
            const double step = r ? 0.01 : 1.0 / 60;
            EXPECT_EQ(session.Library().SckEdges(), 3u * 16)
                << "three bytes clocked, the fourth queued";
            EXPECT_GE(session.Library().ShortestSckPhase(), shortest - 1e-6);
            EXPECT_LT(session.Library().ShortestSckPhase(), shortest + step + 1e-6);
            EXPECT_NEAR(session.Backend().PhaseMicroseconds(), shortest, step);
        }
    }
}

// After a run, and when the cable is let go on any error, nothing stays driven: every pin an
// input, and the chip a serial port again only where its serial outputs meet none of the cable's
// lines (here the Arduino header's wiring; on the parallel cable's and the serial engine's, DTR#
// and TXD would drive SCK); the device is closed.
TEST(UsbCableClock, LettingGoLeavesEveryPinAnInputAndTheSerialPortBackWhereItDrivesNoLine) {
    std::vector<std::pair<Mode, std::uint8_t>> cases;
    for (const Mode& mode : Modes())
        cases.emplace_back(mode, mode.chip == FtdiChip::Ft232r ? 4 : 2);
    cases.push_back({{"Arduino FT232R", SimulatedFtdiLibrary::Ft232r(), FtdiChip::Ft232r,
                      FindCablePreset("arduino-ft232r")->wiring},
                     kFtdiModeReset});
    for (const auto& [mode, left_in] : cases) {
        SCOPED_TRACE(mode.name);
        FtdiSimulationSession session(ChipType::ATmega8, {}, {}, mode.wiring, mode.device,
                                      mode.chip);
        SetLPTNumber(1);
        SetPin(kPinReset, true);
        EXPECT_NE(session.Library().Driven(), 0);
        LetGoOfPort();
        EXPECT_EQ(session.Library().Mode(), left_in);
        std::uint8_t lines = 0;
        for (const LineWiring& line : mode.wiring.lines) {
            if (line.line) lines = static_cast<std::uint8_t>(lines | 1u << *line.line);
        }
        EXPECT_EQ(session.Library().Driven() & lines, 0);
        EXPECT_EQ(session.Library().Chip(), FtdiChip::Other) << "closed";
    }
}

TEST(UsbCableClock, TheSerialPortComesBackAtOnceOnlyWhereItsOutputsMeetNoLine) {
    struct Case {
        const char* preset;
        bool at_once;
    } cases[] = {
        {"ft232r-isp", false}, {"arduino-ft232r", true}, {"ft232h", false}, {"lpt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(FtdiSerialModeSparesWiring(FindCablePreset(c.preset)->wiring), c.at_once);
    }
    CableDefinition custom = FindCablePreset("arduino-ft232r")->wiring;
    custom.Of(CableLine::LoopDrive1).line = 4;  // DTR#
    EXPECT_FALSE(FtdiSerialModeSparesWiring(custom)) << "any line of the cable";
}

// A wait inside a bit-bang stream is idle states, timed by the cable's clock: no transfer of its
// own. The serial engine cannot hold SCK still on its clock, so the link waits on the host's.
TEST(UsbCableClock, AWaitIsIdleStatesInsideABitbangStream) {
    for (const Mode& mode : Modes()) {
        SCOPED_TRACE(mode.name);
        FtdiSimulationSession session(ChipType::ATmega8, {}, {}, mode.wiring, mode.device,
                                      mode.chip);
        SetLPTNumber(1);
        SetPin(kPinSck, false);
        FtdiBackend& cable = session.Backend();
        const std::uint64_t transfers = cable.Transfers();
        cable.WriteByte(0x40);
        const bool idled = cable.Idle(2000);
        cable.WriteByte(0x00);
        const double before = session.Clock().ElapsedMicroseconds();
        cable.Flush();
        EXPECT_EQ(idled, mode.chip == FtdiChip::Ft232r);
        EXPECT_EQ(cable.Transfers(), transfers + 1);
        if (idled) {
            EXPECT_GE(session.Clock().ElapsedMicroseconds() - before, 2000.0);
        }
    }
}

// A wait of the link on the serial engine: the instruction reaches the lines first, then the
// host's clock runs the whole wait and SCK makes no edge meanwhile (the engine's own idle clocks
// would clock the chip); one exchange for it.
TEST(UsbCableClock, TheSerialEngineHoldsSckStillThroughAWaitTimedByTheHost) {
    const Mode mode = Modes()[1];
    FtdiSimulationSession session(ChipType::ATmega8, {}, {}, mode.wiring, mode.device, mode.chip);
    SetLPTNumber(1);
    SetPin(kPinSck, false);
    TSPI spi;
    spi.SetSafePhase(3.0);
    spi.WriteByte(0xC0);
    const std::uint64_t transfers = session.Backend().Transfers();
    const std::uint64_t edges_before = session.Library().SckEdges();
    const double before = session.Clock().ElapsedMicroseconds();
    spi.Wait(4000);
    EXPECT_EQ(session.Library().SckEdges(), edges_before + 16) << "only the byte before the wait";
    EXPECT_EQ(session.Backend().Transfers(), transfers + 1);
    EXPECT_GE(session.Clock().ElapsedMicroseconds() - before, 4000 * 1.1);
    spi.WriteByte(0x00);
    PortBytePath()->Flush();
    EXPECT_EQ(session.Library().SckEdges(), edges_before + 32);
}

namespace {

// Says on stderr every mode the chip is put into, and when it is closed.
class TellingFtdi : public FakeFtdi {
  public:
    using FakeFtdi::FakeFtdi;
    int SetBitmode(std::uint8_t outputs, std::uint8_t mode) override {
        std::fprintf(stderr, "mode %d, outputs %d\n", mode, outputs);
        return FakeFtdi::SetBitmode(outputs, mode);
    }
    void Close() override {
        std::fprintf(stderr, "closed\n");
        FakeFtdi::Close();
    }
};

// The cable bound as the port library, opened on the parallel cable's wiring, a pin set.
std::unique_ptr<ScopedPortLibrary> HeldCable() {
    static FakeUsb usb;
    auto binding = std::make_unique<ScopedPortLibrary>(
        std::make_unique<FtdiBackend>(Lpt(), std::make_unique<TellingFtdi>(usb)));
    OpenTVicPort();
    SetLPTNumber(1);
    ReleaseCableOnInterrupt();
    SetPin(kPinReset, true);
    return binding;
}

void InterruptedRun() {
    static FakeUsb usb;
    ScopedPortLibrary binding(
        std::make_unique<FtdiBackend>(Lpt(), std::make_unique<TellingFtdi>(usb)));
    OpenTVicPort();
    SetLPTNumber(1);
    ReleaseCableOnInterrupt();
    SetPin(kPinReset, true);
    std::raise(SIGINT);
    SetPin(kPinSck, true);  // the run goes on until it next uses the port
    std::fprintf(stderr, "still running\n");
    std::exit(0);
}

}  // namespace

// Ctrl-C in the middle of a run: the cable is given back before the process ends by the signal.
TEST(UsbCableDeathTest, AnInterruptedRunGivesTheCableBackFirst) {
    EXPECT_EXIT(InterruptedRun(), ::testing::KilledBySignal(SIGINT),
                "mode 4, outputs 0\nclosed\n$");
}

namespace {

void InterruptedThenLetGo() {
    const auto cable = HeldCable();
    std::raise(SIGTERM);
    std::fprintf(stderr, "noted\n");
    LetGoOfPort();  // the run ends without another pin operation
    std::fprintf(stderr, "still running\n");
    std::exit(0);
}

void InterruptedWithNothingHeld() {
    ReleaseCableOnInterrupt();
    std::raise(SIGTERM);
    std::fprintf(stderr, "still running\n");
    std::exit(0);
}

void HangupIgnored() {
    std::signal(SIGHUP, SIG_IGN);
    const auto cable = HeldCable();
    std::raise(SIGHUP);
    SetPin(kPinSck, true);
    LetGoOfPort();
    std::fprintf(stderr, "still running\n");
    std::exit(0);
}

// The window's thread waits in its event loop, on no port operation: the descriptor wakes it.
void InterruptedWhileWaitingElsewhere() {
    const int notice = InterruptNoticeDescriptor();
    const auto cable = HeldCable();
    std::raise(SIGINT);
    pollfd waiting{notice, POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 1) std::fprintf(stderr, "woken\n");
    ActOnInterrupt();
    std::fprintf(stderr, "still running\n");
    std::exit(0);
}

}  // namespace

// An interrupt noted during a run that then ends is acted on when the run lets the cable go.
TEST(UsbCableDeathTest, AnInterruptNotedInARunIsActedOnWhenTheRunLetsGo) {
    EXPECT_EXIT(InterruptedThenLetGo(), ::testing::KilledBySignal(SIGTERM),
                "noted\nmode 4, outputs 0\nclosed\n$");
}

// With no cable held, nothing waits for the port: the signal ends the program at once, as it
// would without the handler.
TEST(UsbCableDeathTest, AnInterruptWithNoCableHeldEndsTheProgramAtOnce) {
    EXPECT_EXIT(InterruptedWithNothingHeld(), ::testing::KilledBySignal(SIGTERM), "^$");
}

// A hangup the program was started to ignore (nohup) stays ignored.
TEST(UsbCableDeathTest, AnIgnoredHangupStaysIgnored) {
    EXPECT_EXIT(HangupIgnored(), ::testing::ExitedWithCode(0), "still running\n$");
}

TEST(UsbCableDeathTest, AnInterruptWakesAThreadWaitingElsewhereWhichGivesTheCableBack) {
    EXPECT_EXIT(InterruptedWhileWaitingElsewhere(), ::testing::KilledBySignal(SIGINT),
                "woken\nmode 4, outputs 0\nclosed\n$");
}
