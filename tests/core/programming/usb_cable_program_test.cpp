#include <gtest/gtest.h>

#include <cerrno>

#include "core/programming/programming_test_support.hpp"
#include "devices/chip_of_model.hpp"
#include "hardware/chips/atmel_chip.hpp"
#include "hardware/programming_frame.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_ftdi.hpp"
#include "hardware/spi_trace.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

std::string Hex(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

// The wiring of a cable built otherwise: lines shuffled, RESET and MISO through inverters.
CableDefinition ShuffledWiring() {
    CableDefinition wiring;
    wiring.Of(CableLine::Sck) = {0, false};
    wiring.Of(CableLine::Mosi) = {1, false};
    wiring.Of(CableLine::Miso) = {2, true};
    wiring.Of(CableLine::Reset) = {3, true};
    wiring.Of(CableLine::LoopDrive1) = {4, false};
    wiring.Of(CableLine::LoopSense1) = {5, false};
    wiring.Of(CableLine::LoopDrive2) = {6, false};
    wiring.Of(CableLine::LoopSense2) = {7, false};
    return wiring;
}

struct UsbRun {
    int position;
    CableDefinition wiring;
    FtdiDeviceInfo device = SimulatedFtdiLibrary::Ft232r();
    FtdiChip chip = FtdiChip::Ft232r;
};

// The half bit the link asks for in these runs: a factory-fresh chip on a 1 MHz clock.
constexpr double kRunPhaseUs = 2.5;

class EveryModelOnUsb : public ::testing::TestWithParam<UsbRun> {};

std::vector<UsbRun> Runs() {
    std::vector<UsbRun> runs;
    for (int position = 0; position < 23; ++position) {
        runs.push_back({position, CableDefinition::LptWiring()});
        runs.push_back({position, CableDefinition::MpsseWiring(), SimulatedFtdiLibrary::Ft232h(),
                        FtdiChip::Ft232h});
    }
    for (const FamilyFacts& facts : Families()) runs.push_back({facts.position, ShuffledWiring()});
    return runs;
}

}  // namespace

// The run as the window starts it, through the USB cable's byte path into the simulated cable:
// one success message, and the chip holds exactly the document's images, fuses and locks.
TEST_P(EveryModelOnUsb, ProgramsTheChipAsThroughTheParallelCable) {
    const UsbRun run = GetParam();
    const FamilyFacts& facts = FactsOfPosition(run.position);
    vertanum::testing::Models models;
    TDevices& model = models.New(run.position);
    model.FirmwareOrigin = resources::ResourceOrigin::UserFolder;  // no stand-in question
    const auto flash = model.FirmwareImage;
    const auto eeprom = model.EepromImage;

    // An AVR on a factory-fresh 1 MHz clock, the AT89S53 on its board's crystal; neither takes an
    // SCK edge that comes too soon for it.
    ChipFaults slow;
    if (ChipOfModel(model) != ChipType::AT89S53) slow.clock_hz = 1e6;
    slow.enforce_timing = true;
    FtdiSimulationSession session(ChipOfModel(model), slow, {}, run.wiring, run.device, run.chip);
    session.Backend().SetMinimumPhase(kRunPhaseUs);
    RecordingDisplay display;
    RecordingMessages run_messages;
    RecordingFrontEnd front_end;
    EXPECT_EQ(ProgrammingRun(model, display, 1, run_messages, front_end), 1);
    ASSERT_EQ(run_messages.Texts(), std::vector<std::string>{kSuccessMessage});

    const SimulatedChip& chip = session.Chip();
    EXPECT_TRUE(chip.Flash() == flash) << model.ClassName() << ": program memory differs";
    if (facts.family != Family::Velkar) {
        EXPECT_TRUE(chip.Eeprom() == eeprom);
    }
    if (facts.fuse >= 0) {
        EXPECT_EQ(Hex(chip.FuseBits()), Hex(facts.fuse));
    }
    if (facts.fuse_high >= 0) {
        EXPECT_EQ(Hex(chip.FuseHighBits()), Hex(facts.fuse_high));
    }
    EXPECT_EQ(Hex(chip.LockBits()), Hex(facts.lock));
    EXPECT_FALSE(chip.ProgrammingEnabled());
    if (facts.family == Family::Velkar) {
        // On USB the byte after one of the chip's slow writes (one in fifty) goes out before the
        // poll's answer is back and is lost; it is written again, and the program memory above
        // proves it. Nothing else may come while the chip is busy.
        EXPECT_LE(chip.IgnoredWhileBusy(), flash.size() / 50);
    } else {
        EXPECT_EQ(chip.IgnoredWhileBusy(), 0u) << "an instruction came while the chip was busy";
    }
    EXPECT_TRUE(session.Backend().Problems().empty());
    EXPECT_GE(session.Library().ShortestSckPhase(), kRunPhaseUs - 1e-6)
        << "an SCK phase shorter than the link asked for";
    EXPECT_EQ(chip.Timing().violations, 0u)
        << "shortest too-short phase " << chip.Timing().shortest_phase_us << " µs";
}

INSTANTIATE_TEST_SUITE_P(AllRegisteredModels, EveryModelOnUsb, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<UsbRun>& param) {
                             vertanum::testing::Models models;
                             const UsbRun& run = param.param;
                             return models.At(run.position).ClassName() +
                                    (run.chip == FtdiChip::Ft232h ? "_Mpsse" : "") +
                                    (run.wiring == CableDefinition::LptWiring() ||
                                             run.wiring == CableDefinition::MpsseWiring()
                                         ? std::string()
                                         : "_Shuffled");
                         });

// What the link sends, as the cable's transfers must carry it: answers read (a verification's
// come back together), bit-bang states (the waits between instructions held as idle states in
// the same stream), and the pin operations (RESET and SCK levels) in between.
struct Shape {
    std::uint64_t reads = 0;
    // Reads with no wait or pin operation between them, in batches: each batch's answers need
    // one exchange.
    std::uint64_t read_batches = 0;
    std::uint64_t states = 0;
    std::uint64_t pin_operations = 0;
};

Shape ShapeOf(const SpiTrace& trace, double phase_us) {
    Shape shape;
    const std::uint64_t per_byte = 16 * BitbangStatesPerPhase(phase_us);
    const double state_us = BitbangStateUs(BitbangRate(phase_us));
    std::uint64_t reads_in_run = 0;
    const auto end_run = [&] {
        shape.read_batches += (reads_in_run + kVerifyBatch - 1) / kVerifyBatch;
        reads_in_run = 0;
    };
    for (const SpiEvent& e : trace.Events()) {
        if (e.kind == SpiEvent::Kind::Received) ++reads_in_run;
        if (e.kind == SpiEvent::Kind::Wait || e.kind == SpiEvent::Kind::Reset ||
            e.kind == SpiEvent::Kind::Clock) {
            end_run();
        }
        switch (e.kind) {
            case SpiEvent::Kind::Sent:
                shape.states += per_byte;
                break;
            case SpiEvent::Kind::Received:
                shape.states += per_byte;
                ++shape.reads;
                break;
            case SpiEvent::Kind::Wait:
                shape.states += BitbangStates(static_cast<double>(e.value), state_us);
                break;
            case SpiEvent::Kind::Reset:
            case SpiEvent::Kind::Clock:
                ++shape.pin_operations;
                break;
            case SpiEvent::Kind::TooShort:  // what the chip saw, not what the link did
                break;
        }
    }
    end_run();
    return shape;
}

// The byte path sends each instruction whole and makes the same clock edges as the parallel
// cable; the host waits on the USB only for a batch of answers, a pin operation or a long queue.
// (The AT89S53's writes all end in their typical time here: a slow one takes another course on
// each cable.)
TEST(UsbCableRun, TheHostWaitsOnTheUsbOnlyForAnswersWithTheParallelCablesClockEdges) {
    ChipFaults steady;
    steady.slow_write_one_in = 0;
    for (const FamilyFacts& facts : Families()) {
        SCOPED_TRACE(facts.name);
        vertanum::testing::Models models;
        TDevices& model = models.New(facts.position);
        std::uint64_t lpt_bytes = 0;
        {
            SimulationSession session(facts.chip, steady);
            RecordingDisplay display;
            ASSERT_EQ(model.ProgramDevice(display, 1), facts.success);
            lpt_bytes = session.Cable().BytesClocked();
        }
        FtdiSimulationSession session(facts.chip, steady);
        SpiTrace trace;
        std::uint64_t transfers = 0;
        {
            ScopedSpiTrace tracing(trace);
            RecordingDisplay display;
            ASSERT_EQ(model.ProgramDevice(display, 1), facts.success);
            transfers = session.Backend().Transfers();
        }
        EXPECT_EQ(session.Cable().BytesClocked(), lpt_bytes);
        const double phase_us =
            facts.chip == ChipType::AT89S53 ? kAt89sSafeSckPhaseUs : kAvrSafeSckPhaseUs;
        const Shape shape = ShapeOf(trace, phase_us);
        // An exchange ends with a batch of answers or a long queue; besides, opening the link
        // and letting go, the pin operations, the reads one by one (echo checks) and the line
        // reads the trace does not show (MOSI levels, the loop-back and MISO checks). No
        // exchange for a wait or for one of libftdi's chunks.
        const std::uint64_t long_queues =
            shape.states / BitbangExchangeLimit(BitbangStateUs(BitbangRate(phase_us)));
        const std::uint64_t needed = shape.read_batches + long_queues + shape.pin_operations;
        EXPECT_LE(transfers, needed + needed / 5 + 20)
            << shape.reads << " reads in " << shape.read_batches << " batches, " << long_queues
            << " long queues, " << shape.pin_operations << " pin operations";
        EXPECT_LT(transfers * 10, shape.reads) << "answers read one by one";
    }
}

// A USB cable that cannot be opened is named with its reason and the one thing to do, in the
// run's own message, instead of the wiring being blamed; nothing is programmed.
TEST(UsbCableRun, ACableThatCannotBeOpenedSaysWhyInTheRunsMessage) {
    struct Case {
        int error;
        const char* said;
    } cases[] = {{EBUSY, "занят другой программой"},
                 {EACCES, "нет доступа — установите правило udev"},
                 {ENODEV, "не подключен: подключите кабель"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        vertanum::testing::Models models;
        TDevices& model = models.New(Families()[0].position);
        model.FirmwareOrigin = resources::ResourceOrigin::UserFolder;
        FtdiSimulationSession session(ChipOfModel(model));
        session.Library().SetOpenError(c.error);
        RecordingDisplay display;
        RecordingMessages run_messages;
        RecordingFrontEnd front_end;
        EXPECT_EQ(ProgrammingRun(model, display, 1, run_messages, front_end), -1);
        ASSERT_EQ(run_messages.Texts().size(), 1u);
        const std::string text = run_messages.Texts()[0];
        EXPECT_NE(text.find("USB FT232R SIM00001"), std::string::npos) << text;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_EQ(session.Cable().BytesClocked(), 0u);
    }
}
