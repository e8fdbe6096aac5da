#include <gtest/gtest.h>

#include <vector>

#include "sim_wire.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using vertanum::hardware::test_support::Wire;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double kWriteUs = 50000;  // longer than any write or erase of the five chips

void Execute(Wire& wire, const Bytes& instruction) {
    std::uint8_t answer = 0;
    for (std::uint8_t b : instruction) answer = wire.Send(b, 10, 10);
    (void)answer;
    wire.Hold(kWriteUs);
}

}  // namespace

// The chip runs on what its running fuses select: the internal oscillator, the board's crystal
// (none when it is missing) or nothing (an external clock no board has). A fuse written takes
// effect only when programming mode is left.
TEST(SimChipClock, FusesSelectTheClockWhenProgrammingModeIsLeft) {
    struct Case {
        ChipType type;
        Bytes fuse_write;
        bool no_crystal;
        double before_hz;
        double after_hz;
    };
    const Case cases[] = {
        {ChipType::ATmega8, {0xAC, 0xA0, 0x00, 0x31}, false, 1e6, 1e6},  // QV710: internal 1 MHz
        {ChipType::ATmega8, {0xAC, 0xA0, 0x00, 0x3F}, false, 1e6, 7372800},  // Dorimen: crystal
        {ChipType::ATmega8, {0xAC, 0xA0, 0x00, 0x3F}, true, 1e6, 0},
        {ChipType::ATmega8, {0xAC, 0xA0, 0x00, 0x24}, false, 1e6, 8e6},
        {ChipType::ATmega8, {0xAC, 0xA0, 0x00, 0x20}, false, 1e6, 0},     // an external clock
        {ChipType::ATtiny26, {0xAC, 0xA0, 0x00, 0xE1}, true, 1e6, 1e6},   // Qirel
        {ChipType::ATtiny26, {0xAC, 0xA0, 0x00, 0x61}, true, 1e6, 16e6},  // PLL clock
        {ChipType::ATmega161, {0xAC, 0xA0, 0x00, 0xC5}, false, 7372800, 7372800},  // Frastoven
        {ChipType::ATmega161, {0xAC, 0xA0, 0x00, 0xC0}, false, 7372800, 0},
        {ChipType::AT90LS4433, {0xAC, 0xA2, 0x00, 0x00}, false, 3686400, 3686400},  // KRV
        {ChipType::AT90LS4433, {0xAC, 0xA0, 0x00, 0x00}, false, 3686400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ChipName(c.type) + " " + std::to_string(c.fuse_write[3]) + " " +
                     std::to_string(c.fuse_write[1]));
        ChipFaults faults;
        faults.no_crystal = c.no_crystal;
        Wire wire(c.type, faults);
        ASSERT_EQ(wire.EnterProgramming(10), 0x53);
        Execute(wire, c.fuse_write);
        EXPECT_EQ(wire.Chip().ClockHz(), c.before_hz) << "still the old fuses";
        wire.Leave();
        EXPECT_EQ(wire.Chip().ClockHz(), c.after_hz);
        // Without a clock the chip decodes nothing and MISO stays low.
        EXPECT_EQ(wire.EnterProgramming(10), c.after_hz > 0 ? 0x53 : 0x00);
    }
}

TEST(SimChipClock, AChipWithoutAClockAnswersOnlyZeros) {
    {
        ChipFaults faults;
        faults.clock_hz = 0;
        Wire wire(ChipType::ATmega8, faults);
        EXPECT_EQ(wire.EnterProgramming(10), 0x00);
        EXPECT_EQ(wire.Instruction({0x30, 0x00, 0x00, 0x00}), 0x00);
        EXPECT_FALSE(wire.Chip().ProgrammingEnabled());
    }
    {
        ChipFaults faults;
        faults.no_crystal = true;
        Wire wire(ChipType::AT89S53, faults);
        wire.EnterProgramming(10);
        EXPECT_FALSE(wire.Chip().ProgrammingEnabled());
        EXPECT_EQ(wire.Instruction({0x01, 0x00, 0x00}), 0x00);
    }
    {
        ChipFaults faults;
        faults.no_crystal = true;  // the board's crystal missing: factory 1 MHz internal runs
        Wire wire(ChipType::ATmega8, faults);
        EXPECT_EQ(wire.EnterProgramming(10), 0x53);
    }
}

// Lock modes 2 and 3 freeze the fuses of the ATmega8, ATtiny26 and ATmega161; the AT90S4433
// freezes them for parallel programming only, so its serial fuse write still works.
TEST(SimChipRules, LockBitsFreezeTheFusesWhereTheDatasheetSays) {
    struct Case {
        ChipType type;
        Bytes lock_write;
        Bytes fuse_write;
        bool high;  // the high fuse byte is the one written
        std::uint8_t expected;
    };
    const Case cases[] = {
        {ChipType::ATmega8, {0xAC, 0xE0, 0x00, 0xFC}, {0xAC, 0xA0, 0x00, 0x3F}, false, 0xE1},
        {ChipType::ATmega8, {0xAC, 0xE0, 0x00, 0xFE}, {0xAC, 0xA8, 0x00, 0xCF}, true, 0xD9},
        {ChipType::ATmega8, {0xAC, 0xE0, 0x00, 0xFF}, {0xAC, 0xA0, 0x00, 0x3F}, false, 0x3F},
        {ChipType::ATtiny26, {0xAC, 0xE0, 0x00, 0xFC}, {0xAC, 0xA8, 0x00, 0x17}, true, 0xF7},
        {ChipType::ATmega161, {0xAC, 0xE0, 0x00, 0xFC}, {0xAC, 0xA0, 0x00, 0xC5}, false, 0xDA},
        {ChipType::ATmega161, {0xAC, 0xE0, 0x00, 0xFF}, {0xAC, 0xA0, 0x00, 0xC5}, false, 0xC5},
        {ChipType::AT90LS4433, {0xAC, 0xF9, 0x00, 0x00}, {0xAC, 0xA2, 0x00, 0x00}, false, 0xC2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ChipName(c.type) + " lock " + std::to_string(c.lock_write[1]) + "/" +
                     std::to_string(c.lock_write[3]));
        Wire wire(c.type);
        ASSERT_EQ(wire.EnterProgramming(10), 0x53);
        Execute(wire, c.lock_write);
        Execute(wire, c.fuse_write);
        EXPECT_EQ(c.high ? wire.Chip().FuseHighBits() : wire.Chip().FuseBits(), c.expected);
    }
}

// While the AT89S53 writes a byte a read answers the datum with bit 7 inverted (DATA polling);
// while it erases, 00H. The AVRs read 0xFF while they write.
TEST(SimChipRules, ReadsWhileBusyAnswerWhatTheDatasheetSays) {
    {
        Wire wire(ChipType::AT89S53);
        wire.EnterProgramming(10);
        ASSERT_TRUE(wire.Chip().ProgrammingEnabled());
        wire.Instruction({0x02, 0x10, 0x5A});  // write 0x5A at 0x0010
        EXPECT_EQ(wire.Instruction({0x01, 0x10, 0x00}), 0xDA);
        wire.Hold(2500);
        EXPECT_EQ(wire.Instruction({0x01, 0x10, 0x00}), 0x5A);
        wire.Instruction({0xAC, 0x04, 0x00});
        EXPECT_EQ(wire.Instruction({0x01, 0x10, 0x00}), 0x00);
        wire.Hold(16000);
        EXPECT_EQ(wire.Instruction({0x01, 0x10, 0x00}), 0xFF);
    }
    {
        Wire wire(ChipType::ATmega8);
        ASSERT_EQ(wire.EnterProgramming(10), 0x53);
        wire.Instruction({0xC0, 0x00, 0x05, 0x12});
        EXPECT_EQ(wire.Instruction({0xA0, 0x00, 0x05, 0x00}), 0xFF);
        wire.Hold(9000);
        EXPECT_EQ(wire.Instruction({0xA0, 0x00, 0x05, 0x00}), 0x12);
    }
}

// A page-mode AVR keeps a word's low byte until its high byte comes: loaded the other way
// round, the word is written with an erased low byte and the late low byte is lost.
TEST(SimChipRules, PageLoadsTakeTheLowByteFirst) {
    for (ChipType type : {ChipType::ATmega8, ChipType::ATtiny26, ChipType::ATmega161}) {
        SCOPED_TRACE(ChipName(type));
        Wire wire(type);
        ASSERT_EQ(wire.EnterProgramming(10), 0x53);
        Execute(wire, {0xAC, 0x80, 0x00, 0x00});
        wire.Instruction({0x40, 0x00, 0x00, 0x11});  // word 0 low, then high
        wire.Instruction({0x48, 0x00, 0x00, 0x22});
        wire.Instruction({0x48, 0x00, 0x01, 0x44});  // word 1 high, then low
        wire.Instruction({0x40, 0x00, 0x01, 0x33});
        Execute(wire, {0x4C, 0x00, 0x00, 0x00});
        const auto& flash = wire.Chip().Flash();
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + 4), (Bytes{0x11, 0x22, 0xFF, 0x44}));
    }
}

// A chip whose running fuses disable RESET (RSTDISBL programmed) no longer enters serial
// programming; SPIEN cannot be unprogrammed serially, so that cannot happen through it.
TEST(SimChipRules, RstdisblEndsSerialProgrammingOnceItTakesEffect) {
    struct Case {
        ChipType type;
        std::uint8_t high_fuse;
        std::uint8_t stored;
        bool answers_after;
    };
    const Case cases[] = {
        {ChipType::ATmega8, 0x5F, 0x5F, false},   // RSTDISBL, bit 7
        {ChipType::ATmega8, 0xFF, 0xDF, true},    // SPIEN stays programmed
        {ChipType::ATtiny26, 0x07, 0xE7, false},  // RSTDISBL, bit 4
        {ChipType::ATtiny26, 0xFF, 0xF7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ChipName(c.type) + " " + std::to_string(c.high_fuse));
        Wire wire(c.type);
        ASSERT_EQ(wire.EnterProgramming(10), 0x53);
        Execute(wire, {0xAC, 0xA8, 0x00, c.high_fuse});
        EXPECT_EQ(wire.Chip().FuseHighBits(), c.stored);
        EXPECT_EQ(wire.Instruction({0x30, 0x00, 0x00, 0x00}), 0x1E)
            << "the chip answers on until RESET is let go";
        wire.Leave();
        EXPECT_EQ(wire.EnterProgramming(10) == 0x53, c.answers_after);
    }
}

// The AT90S4433 hides its signature in lock mode 3 and answers each byte's address; in lock
// mode 2, and on an ATmega8 in any mode, the signature reads as it is.
TEST(SimChipRules, SignaturesUnderEachLockMode) {
    struct Case {
        ChipType type;
        Bytes lock_write;
        Bytes signature;
    };
    const Case cases[] = {
        {ChipType::AT90LS4433, {0xAC, 0xFF, 0x00, 0x00}, {0x1E, 0x92, 0x03}},
        {ChipType::AT90LS4433, {0xAC, 0xFD, 0x00, 0x00}, {0x1E, 0x92, 0x03}},
        {ChipType::AT90LS4433, {0xAC, 0xF9, 0x00, 0x00}, {0x00, 0x01, 0x02}},
        {ChipType::ATmega8, {0xAC, 0xE0, 0x00, 0xFC}, {0x1E, 0x93, 0x07}},
        {ChipType::ATtiny26, {0xAC, 0xE0, 0x00, 0xFC}, {0x1E, 0x91, 0x09}},
        {ChipType::ATmega161, {0xAC, 0xE0, 0x00, 0xFC}, {0x1E, 0x94, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ChipName(c.type) + " " + std::to_string(c.lock_write[1]));
        Wire wire(c.type);
        ASSERT_EQ(wire.EnterProgramming(10), 0x53);
        Execute(wire, c.lock_write);
        Bytes read;
        for (std::uint8_t i = 0; i < 3; ++i)
            read.push_back(wire.Instruction({0x30, 0x00, i, 0x00}));
        EXPECT_EQ(read, c.signature);
    }
}
