// The sequences whose last writes cannot be read back (KRV, the Frastoven consoles, the Velkar
// family) do not report success when the cable comes off during that write.
#include <gtest/gtest.h>

#include <map>

#include "core/programming/programming_test_support.hpp"
#include "devices/chip_of_model.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_cable.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

struct RunSeen {
    std::int32_t run;
    std::vector<std::string> messages;
    std::uint64_t bytes;
    std::uint8_t lock;
};

RunSeen Program(int position, ChipType chip, CableOptions cable) {
    vertanum::testing::Models models;
    TDevices& model = models.New(position);
    SimulationSession session(chip, {}, cable);
    RecordingDisplay display;
    RecordingMessages messages;
    RecordingFrontEnd front_end;
    const std::int32_t run = ProgrammingRun(model, display, 1, messages, front_end);
    return {run, messages.Texts(), session.Cable().BytesClocked(), session.Chip().LockBits()};
}

}  // namespace

TEST(LastWrite, ACablePulledDuringTheLastWriteIsNoSuccess) {
    const std::string cable_lost = std::string(kCheckCableMessage) + "\r" + kCableLostDuringRun;
    std::map<ChipType, std::uint64_t> whole_run_bytes;
    int models_seen = 0;
    vertanum::testing::Models registry;
    for (int position = 0; position < registry.registry.Count(); ++position) {
        const auto chip = ChipOfModel(registry.At(position));
        if (chip != ChipType::AT90LS4433 && chip != ChipType::ATmega161 &&
            chip != ChipType::AT89S53) {
            continue;
        }
        SCOPED_TRACE(registry.At(position).Name);
        ++models_seen;
        if (!whole_run_bytes.contains(*chip)) {
            const RunSeen clean = Program(position, *chip, {});
            ASSERT_EQ(clean.run, 1);
            ASSERT_EQ(clean.messages.back(), kSuccessMessage);
            whole_run_bytes[*chip] = clean.bytes;
        }
        // The AVRs end with the lock write (4 bytes) and the echo asked after it (4 bytes); the
        // AT89S53 with its lock write (3 bytes). The cable comes off in the middle of the write.
        const std::uint64_t into_last_write = *chip == ChipType::AT89S53 ? 2 : 6;
        CableOptions pulled;
        pulled.pulled_after_bytes = whole_run_bytes[*chip] - into_last_write;
        const RunSeen cut = Program(position, *chip, pulled);
        EXPECT_EQ(cut.run, -1);
        EXPECT_EQ(cut.messages, std::vector<std::string>{cable_lost});
        EXPECT_EQ(cut.lock, 0xFF) << "the lock write did reach the chip";
    }
    EXPECT_EQ(models_seen, 12);
}
