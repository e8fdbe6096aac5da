#include <gtest/gtest.h>

#include "core/programming/programming_test_support.hpp"
#include "hardware/chips/at90s.hpp"
#include "hardware/chips/atmega8.hpp"
#include "hardware/sim/programmed_chip.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi_trace.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

constexpr int kQv710 = 0;
constexpr int kKrv = 7;
constexpr int kVelkar = 8;
constexpr int kDorimen = 15;

std::vector<std::uint8_t> Received(const SpiTrace& trace) {
    std::vector<std::uint8_t> out;
    for (const SpiEvent& e : trace.Events()) {
        if (e.kind == SpiEvent::Kind::Received) out.push_back(static_cast<std::uint8_t>(e.value));
    }
    return out;
}

// Opens the link of `chip` on port 1 of the bound simulated cable.
template <typename Chip>
void Open(Chip& chip) {
    SilentProgress progress;
    RecordingMessages messages;
    SetPortFreeWaitDone(true);
    ASSERT_EQ(chip.SPI.OpenPort(1, progress, messages), 0);
}

}  // namespace

// What a model's own sequence meets on a chip with a fault of its clock or its timing, as the
// chip shows it: its clock, what came back on MISO, the SCK phases too short for it, whether
// its memory was touched. The run's result is asserted only where no speed of the link could
// change it.
TEST(ChipFaultTable, ClockAndTimingFaultsAsTheChipShowsThem) {
    struct Row {
        const char* name;
        int position;
        bool programmed;  // the chip as the model's finished run left it
        ChipFaults faults;
        double pin_ns;
        double clock_hz;        // the chip's clock during the run
        bool all_zero;          // every byte read came back 0x00
        bool timing_violated;   // some SCK phase was too short for the chip
        bool memory_untouched;  // the program memory is what it was before the run
        std::optional<std::int32_t> result;
    };
    ChipFaults no_crystal;
    no_crystal.no_crystal = true;
    ChipFaults one_kilohertz;
    one_kilohertz.clock_hz = 1000;
    one_kilohertz.enforce_timing = true;
    ChipFaults one_megahertz;
    one_megahertz.clock_hz = 1e6;
    one_megahertz.enforce_timing = true;
    const Row rows[] = {
        {"KRV without its crystal", kKrv, false, no_crystal, 0, 0, true, false, true, -3},
        {"Dorimen programmed, crystal gone", kDorimen, true, no_crystal, 0, 0, true, false, true,
         -3},
        {"Velkar without its crystal", kVelkar, false, no_crystal, 0, 0, true, false, true, {}},
        {"clock far too slow for any SCK", kQv710, false, one_kilohertz, 0, 1000, false, true, true,
         -3},
        {"1 MHz behind a port of 2.5 us a pin", kQv710, false, one_megahertz, 2500, 1e6, false,
         false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FamilyFacts& facts = FactsOfPosition(row.position);
        vertanum::testing::Models models;
        TDevices& model = models.New(row.position);
        std::unique_ptr<SimulatedChip> chip =
            row.programmed ? ChipLeftByRun(model, facts.chip) : MakeSimulatedChip(facts.chip);
        const std::vector<std::uint8_t> before = chip->Flash();
        CableOptions cable;
        cable.pin_access_ns = row.pin_ns;
        SimulationSession session(std::move(chip), row.faults, cable);
        SpiTrace trace;
        std::int32_t result = 0;
        {
            ScopedSpiTrace tracing(trace);
            SilentProgress progress;
            result = model.ProgramDevice(progress, 1);
        }
        const SimulatedChip& c = session.Chip();
        EXPECT_EQ(c.ClockHz(), row.clock_hz);
        const auto received = Received(trace);
        ASSERT_FALSE(received.empty());
        const bool all_zero =
            std::all_of(received.begin(), received.end(), [](std::uint8_t b) { return b == 0; });
        EXPECT_EQ(all_zero, row.all_zero);
        EXPECT_EQ(c.Timing().violations > 0, row.timing_violated);
        if (row.timing_violated) {
            EXPECT_GT(c.Timing().edges_lost, 0u);
        }
        EXPECT_EQ(c.Flash() == before, row.memory_untouched);
        if (row.result) {
            EXPECT_EQ(result, *row.result);
        }
    }
}

// A new Dorimen chip runs on its internal oscillator, so a board without its crystal programs
// well; the fuses the run writes select the crystal, and from then on the chip has no clock: it
// cannot confirm its fuse and lock bits, and the run says so instead of success.
TEST(ChipFaultTable, ANewDorimenChipProgramsWithoutACrystalAndThenStops) {
    vertanum::testing::Models models;
    TDevices& model = models.New(kDorimen);
    ChipFaults faults;
    faults.no_crystal = true;
    SimulationSession session(ChipType::ATmega8, faults);
    SilentProgress progress;
    ResetLinkReport();
    EXPECT_EQ(model.ProgramDevice(progress, 1), kWriteError);
    EXPECT_EQ(CurrentLinkReport().closing_difference, kNoAnswerAfterClosingWrites);
    EXPECT_TRUE(session.Chip().Flash() == model.FirmwareImage);
    EXPECT_EQ(session.Chip().ClockHz(), 0.0);
    TATMEGA8 chip;
    Open(chip);
    EXPECT_EQ(chip.EnterProgramming(), 0x00);
}

// A stray SCK edge after the first instruction puts the chip one bit out of step: the next
// byte read is not what the same run reads without it.
TEST(ChipFaultTable, AStrayEdgePutsTheNextReadOutOfStep) {
    std::vector<std::uint8_t> clean;
    for (const bool glitch : {false, true}) {
        vertanum::testing::Models models;
        TDevices& model = models.New(kQv710);
        CableOptions cable;
        if (glitch) cable.glitch_after_bytes = 4;
        SimulationSession session(ChipType::ATmega8, {}, cable);
        SpiTrace trace;
        {
            ScopedSpiTrace tracing(trace);
            SilentProgress progress;
            model.ProgramDevice(progress, 1);
        }
        const auto received = Received(trace);
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(received[0], 0x53) << "the first instruction came before the stray edge";
        if (!glitch) {
            clean = received;
        } else {
            EXPECT_NE(received[1], clean[1]);
        }
    }
}

// A chip our own run locked: its memory reads erased and its fuses stay as they are until a
// chip erase; the ATmega8 still shows its signature, the AT90LS4433 in lock mode 3 answers the
// signature byte's address instead.
TEST(ChipFaultTable, ALockedChipHidesItsMemoryAndKeepsItsFuses) {
    {
        vertanum::testing::Models models;
        TDevices& model = models.New(kQv710);
        auto left = ChipLeftByRun(model, ChipType::ATmega8);
        ASSERT_NE(left->Flash()[0], 0xFF);
        SimulationSession session(std::move(left), {});
        TATMEGA8 chip;
        Open(chip);
        ASSERT_EQ(chip.EnterProgramming(), 0x53);
        EXPECT_EQ(chip.ReadSignatureByte(1), 0x93);
        EXPECT_EQ(chip.ReadFlashByte(0, 0), 0xFF);
        chip.WriteFuseBits(0x3F);
        EXPECT_EQ(chip.ReadFuseBits(), 0x31);
        chip.ChipErase();
        chip.WriteFuseBits(0x3F);
        EXPECT_EQ(chip.ReadFuseBits(), 0x3F);
    }
    {
        vertanum::testing::Models models;
        TDevices& model = models.New(kKrv);
        SimulationSession session(ChipLeftByRun(model, ChipType::AT90LS4433), {});
        TAT90LS4433 chip;
        Open(chip);
        ASSERT_EQ(chip.EnterProgramming(), 0x53);
        EXPECT_EQ(chip.ReadSignatureByte(0), 0x00);
        EXPECT_EQ(chip.ReadSignatureByte(1), 0x01);
        EXPECT_EQ(chip.ReadSignatureByte(2), 0x02);
        chip.ChipErase();
        EXPECT_EQ(chip.ReadSignatureByte(1), 0x92);
    }
}
