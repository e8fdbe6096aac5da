#include <gtest/gtest.h>

#include "core/programming/programming_test_support.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/sim/programmed_chip.hpp"
#include "hardware/simulated_cable.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

class EveryModelAgain : public ::testing::TestWithParam<int> {};

}  // namespace

// A device comes back for service: its chip is as our own finished run left it (fuses
// running, memories locked). Every model programs it again, except the KRV: its AT90LS4433 in
// lock mode 3 hides its signature (it answers 00 01 02), so the sequence's device-code check
// turns the chip away before it could erase it.
TEST_P(EveryModelAgain, ProgramsAChipItProgrammedBefore) {
    const int position = GetParam();
    const FamilyFacts& facts = FactsOfPosition(position);
    vertanum::testing::Models models;
    TDevices& model = models.New(position);
    const auto flash = model.FirmwareImage;

    auto left = ChipLeftByRun(model, facts.chip);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->LockBits(), facts.lock) << "the first run locked the chip";
    ASSERT_TRUE(left->Flash() == flash);
    // Rewrite a byte so that the second run has something to put right.
    std::vector<std::uint8_t> changed = flash;
    changed[0] = static_cast<std::uint8_t>(~changed[0]);
    left->LoadFlash(changed);

    SimulationSession session(std::move(left), {});
    RecordingDisplay display;
    RecordingMessages run_messages;
    RecordingFrontEnd front_end;
    const std::int32_t result = ProgrammingRun(model, display, 1, run_messages, front_end);
    const SimulatedChip& chip = session.Chip();
    if (facts.family == Family::KRV) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(run_messages.Texts(), std::vector<std::string>{kWrongDeviceCodeMessage});
        EXPECT_EQ(chip.LockBits(), facts.lock) << "turned away before anything was erased";
        return;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run_messages.Texts(), std::vector<std::string>{kSuccessMessage});
    EXPECT_TRUE(chip.Flash() == flash) << model.ClassName();
    if (facts.fuse >= 0) {
        EXPECT_EQ(chip.FuseBits(), facts.fuse);
    }
    if (facts.fuse_high >= 0) {
        EXPECT_EQ(chip.FuseHighBits(), facts.fuse_high);
    }
    EXPECT_EQ(chip.LockBits(), facts.lock);
    EXPECT_EQ(chip.IgnoredWhileBusy(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllRegisteredModels, EveryModelAgain, ::testing::Range(0, 23),
                         [](const ::testing::TestParamInfo<int>& param) {
                             vertanum::testing::Models models;
                             return models.At(param.param).ClassName();
                         });
