#include <gtest/gtest.h>

#include "hardware/chips/atmega8.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi_trace.hpp"
#include "hardware_test_support.hpp"
#include "sim_wire.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using vertanum::hardware::test_support::Wire;

namespace {

ChipFaults Clocked(double hz, bool enforce) {
    ChipFaults faults;
    faults.clock_hz = hz;
    faults.enforce_timing = enforce;
    return faults;
}

}  // namespace

// The shortest phase each chip takes: an AVR more than two cycles of its clock (three from
// 12 MHz), the AT89S53 an SCK period of more than 40 cycles of its crystal.
TEST(SimChipTiming, PhasesAtTheChipsLimitAreCountedJustBelowItAndNotAbove) {
    struct Case {
        ChipType type;
        std::optional<double> clock_hz;  // none: the chip's own
        double phase_us;                 // SCK high and low alike
        bool violation;
    };
    const Case cases[] = {
        {ChipType::ATmega8, 1e6, 2.0, true},
        {ChipType::ATmega8, 1e6, 2.05, false},
        {ChipType::ATmega8, std::nullopt, 1.9, true},  // factory: 1 MHz internal
        {ChipType::ATmega8, 8e6, 0.25, true},
        {ChipType::ATmega8, 8e6, 0.26, false},
        {ChipType::ATtiny26, 16e6, 0.18, true},
        {ChipType::ATtiny26, 16e6, 0.19, false},
        {ChipType::ATmega161, std::nullopt, 0.27, true},  // 7.3728 MHz crystal: 0.271 µs
        {ChipType::ATmega161, std::nullopt, 0.28, false},
        {ChipType::AT90LS4433, std::nullopt, 0.54, true},  // 3.6864 MHz crystal: 0.543 µs
        {ChipType::AT90LS4433, std::nullopt, 0.55, false},
        {ChipType::AT89S53, std::nullopt, 1.80, true},  // 11.0592 MHz: a 3.617 µs period
        {ChipType::AT89S53, std::nullopt, 1.81, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ChipName(c.type) + " " + std::to_string(c.phase_us));
        ChipFaults faults;
        faults.clock_hz = c.clock_hz;
        faults.enforce_timing = false;
        Wire wire(c.type, faults);
        wire.EnterProgramming(c.phase_us);
        const SckTiming& timing = wire.Chip().Timing();
        if (c.violation) {
            EXPECT_GT(timing.violations, 0u);
            EXPECT_LE(timing.shortest_phase_us, 2 * c.phase_us + 1e-6);
        } else {
            EXPECT_EQ(timing.violations, 0u);
            EXPECT_EQ(timing.shortest_phase_us, 0.0);
        }
        EXPECT_TRUE(wire.Chip().ProgrammingEnabled()) << "counted only, not enforced";
    }
}

// Enforced, a phase too short is no edge for the chip: its frame slips and Programming Enable
// gets no echo, as on a real chip. Also a single short low phase between the last bit sent and
// the first bit read is enough.
TEST(SimChipTiming, EnforcedShortPhasesSlipTheFrame) {
    {
        Wire wire(ChipType::ATmega8, Clocked(1e6, true));
        EXPECT_EQ(wire.EnterProgramming(2.5), 0x53);
        EXPECT_EQ(wire.Chip().Timing().violations, 0u);
        EXPECT_EQ(wire.Chip().Timing().edges_lost, 0u);
    }
    {
        Wire wire(ChipType::ATmega8, Clocked(1e6, true));
        EXPECT_NE(wire.EnterProgramming(1.5), 0x53);
        EXPECT_FALSE(wire.Chip().ProgrammingEnabled());
        EXPECT_GT(wire.Chip().Timing().edges_lost, 0u);
        EXPECT_NEAR(wire.Chip().Timing().shortest_phase_us, 1.5, 1e-6);
        EXPECT_FALSE(wire.Chip().Timing().first_instruction) << "lost in the first byte";
    }
    {
        Wire wire(ChipType::ATmega8, Clocked(1e6, true));
        wire.HoldReset(25000);
        wire.Send(0xAC, 2.5, 2.5);
        wire.Send(0x53, 2.5, 2.5);
        const std::uint8_t echo = wire.Receive(2.5, 2.5, 0.05);  // the link's gap of one pin write
        wire.Send(0x00, 2.5, 2.5);
        EXPECT_NE(echo, 0x53);
        EXPECT_EQ(wire.Chip().Timing().violations, 1u);
        EXPECT_EQ(wire.Chip().Timing().first_instruction, std::optional<std::uint8_t>(0xAC));
        EXPECT_NEAR(wire.Chip().Timing().shortest_phase_us, 0.05, 1e-6);
    }
    {
        ChipFaults faults;
        faults.enforce_timing = true;  // the crystal's 40 cycles: a period of 3.6 µs
        Wire wire(ChipType::AT89S53, faults);
        wire.EnterProgramming(1.5);
        EXPECT_FALSE(wire.Chip().ProgrammingEnabled());
        EXPECT_GT(wire.Chip().Timing().edges_lost, 0u);
    }
}

// Not enforced (today's default for the benches of the whole program), the same slip is only
// counted: the chip still takes every edge.
TEST(SimChipTiming, UnenforcedShortPhasesAreCountedOnly) {
    Wire wire(ChipType::ATmega8, Clocked(1e6, false));
    EXPECT_EQ(wire.EnterProgramming(1.5), 0x53);
    EXPECT_GT(wire.Chip().Timing().violations, 30u);
    EXPECT_EQ(wire.Chip().Timing().edges_lost, 0u);
}

// Every violation goes into the timed trace as "!" and its length in nanoseconds; the plain
// text keeps to what the link did.
TEST(SimChipTiming, ViolationsShowInTheTrace) {
    SpiTrace trace;
    ScopedSpiTrace tracing(trace);
    Wire wire(ChipType::ATmega8, Clocked(1e6, false));
    wire.EnterProgramming(1.5);
    EXPECT_NE(trace.TimedText(1000.0).find("!1500\n"), std::string::npos);
    EXPECT_EQ(trace.Text().find('!'), std::string::npos);
    std::uint64_t shown = 0;
    for (const SpiEvent& e : trace.Events()) shown += e.kind == SpiEvent::Kind::TooShort;
    EXPECT_EQ(shown, wire.Chip().Timing().violations);
}

// Each pin operation on the simulated parallel cable moves the clock on by the access time.
TEST(SimCableTiming, EveryPinOperationTakesItsAccessTime) {
    for (double ns : {0.0, 250.0, 2000.0}) {
        CableOptions options;
        options.pin_access_ns = ns;
        SimulationSession session(ChipType::ATmega8, {}, options);
        const double start = session.Clock().ElapsedMicroseconds();
        session.Cable().SetPin(kPinSck, true);
        session.Cable().SetPin(kPinSck, false);
        (void)session.Cable().GetPin(kPinMiso);
        EXPECT_NEAR(session.Clock().ElapsedMicroseconds() - start, 3 * ns / 1000.0, 1e-6) << ns;
    }
}

// A stray SCK pulse after N bytes puts the chip one bit out of step: the instruction after it
// reads wrong.
TEST(SimCableTiming, AStrayEdgePutsTheChipOutOfStep) {
    for (const bool glitch : {false, true}) {
        CableOptions options;
        if (glitch) options.glitch_after_bytes = 4;
        ChipFaults faults;
        faults.enforce_timing = false;  // the link's own phases are not what is tried here
        SimulationSession session(ChipType::ATmega8, faults, options);
        TATMEGA8 chip;
        test_support::RecordingProgress progress;
        RecordingMessages messages;
        SetPortFreeWaitDone(true);
        ASSERT_EQ(chip.SPI.OpenPort(1, progress, messages), 0);
        ASSERT_EQ(chip.EnterProgramming(), 0x53);
        EXPECT_EQ(chip.ReadSignatureByte(0) == 0x1E, !glitch);
    }
}
