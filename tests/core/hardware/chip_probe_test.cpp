#include "hardware/chip_probe.hpp"

#include <gtest/gtest.h>

#include "hardware/chips/atmel_chip.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi_trace.hpp"
#include "hardware_test_support.hpp"

using namespace vertanum;
using namespace vertanum::hardware;

// The probe reads and writes nothing: no erase, fuse or lock write is sent, and the chip holds
// afterwards what it held before.
TEST(ChipProbe, ReadsTheChipAndWritesNothing) {
    // Every AVR here reads its fuse and lock bits over the serial interface.
    for (const ChipType chip :
         {ChipType::ATmega8, ChipType::ATtiny26, ChipType::ATmega161, ChipType::AT90LS4433}) {
        SCOPED_TRACE(ChipName(chip));
        SimulationSession session(chip);
        SetPortFreeWaitDone(true);
        std::vector<std::uint8_t> old(session.Chip().Flash().size());
        for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i * 3);
        session.Chip().LoadFlash(old);
        const auto eeprom = session.Chip().Eeprom();
        const std::uint8_t fuse = session.Chip().FuseBits();
        const std::uint8_t fuse_high = session.Chip().FuseHighBits();
        const std::uint8_t lock = session.Chip().LockBits();
        SpiTrace trace;
        ScopedSpiTrace tracing(trace);
        test_support::RecordingProgress progress;
        RecordingMessages messages;
        const ChipProbe probe = ProbeChip(chip, 1, progress, messages);
        EXPECT_TRUE(probe.answered);
        EXPECT_EQ(probe.signature, SignatureOf(chip));
        EXPECT_EQ(ChipOfSignature(*probe.signature), ChipName(chip));
        ASSERT_TRUE(probe.fuse.has_value());
        EXPECT_TRUE(probe.lock.has_value());
        EXPECT_DOUBLE_EQ(probe.phase_us, kAvrSafeSckPhaseUs);
        EXPECT_TRUE(session.Chip().Flash() == old);
        EXPECT_TRUE(session.Chip().Eeprom() == eeprom);
        EXPECT_EQ(session.Chip().FuseBits(), fuse);
        EXPECT_EQ(session.Chip().FuseHighBits(), fuse_high);
        EXPECT_EQ(session.Chip().LockBits(), lock);
        EXPECT_EQ(*probe.fuse, fuse);
        EXPECT_EQ(trace.Text().find("AC 80"), std::string::npos) << "an erase was sent";
        EXPECT_EQ(trace.Text().find("AC A"), std::string::npos);
        EXPECT_EQ(trace.Text().find("AC E"), std::string::npos);
    }
}

TEST(ChipProbe, AnEmptySocketAnswersNothingAndSaysWhatCameBack) {
    SimulationSession session(std::nullopt);
    SetPortFreeWaitDone(true);
    test_support::RecordingProgress progress;
    RecordingMessages messages;
    const ChipProbe probe = ProbeChip(ChipType::ATmega8, 1, progress, messages);
    EXPECT_TRUE(probe.port_opened);
    EXPECT_FALSE(probe.answered);
    EXPECT_FALSE(probe.signature);
    EXPECT_FALSE(probe.failed_answers.empty());
    EXPECT_DOUBLE_EQ(probe.phase_us, kAvrSafeSckPhaseUs * 8);
}
