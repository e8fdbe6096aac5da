#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/programming/programming_test_support.hpp"
#include "hardware/programming_frame.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

// The simulated cable, counting how often the run lets go of it.
class LetGoCountingCable : public SimulatedCable {
  public:
    using SimulatedCable::SimulatedCable;
    void LetGo() override { ++let_go; }
    int let_go = 0;
};

// The window as a user who presses «Прервать» and answers Yes: when the sequence starts (0) or
// while the window is served for the n-th time.
class StoppingDisplay : public RecordingDisplay {
  public:
    explicit StoppingDisplay(int stop_at_event) : stop_at_event_(stop_at_event) {}
    void SetStatus(std::string_view text) override {
        RecordingDisplay::SetStatus(text);
        if (stop_at_event_ == 0 && text == kProgrammingStatus) RequestRunStop();
    }
    void ProcessEvents() override {
        RecordingDisplay::ProcessEvents();
        if (events == stop_at_event_) RequestRunStop();
    }

  private:
    int stop_at_event_;
};

enum class Holds { Before, Part, Image };

}  // namespace

// A run the user stops ends at the next instruction: the chip is let out of programming mode,
// the port let go, and the one message says so and what the device holds, from how far the
// sequence had come.
TEST(RunStop, TheMessageSaysWhatTheDeviceHoldsFromWhereTheRunStopped) {
    struct Row {
        const char* model;
        int stop_at_event;
        Holds holds;
        const char* state;
    };
    const Row rows[] = {
        {"DORIMEN", 0, Holds::Before,
         "В устройство ничего не записано: оно осталось таким, каким было."},
        {"DORIMEN", 60, Holds::Part,
         "Микросхема стерта, программа записана не полностью: устройство не будет работать, "
         "пока его не запишут заново."},
        {"DORIMEN", 288, Holds::Image,
         "Программа и параметры записаны и проверены; fuse- и lock-биты не записаны: запишите "
         "устройство заново."},
        {"Qirel", 100, Holds::Image,
         "Программа и параметры записаны, но не проверены; fuse- и lock-биты не записаны: "
         "запишите устройство заново."},
        {"Velkar", 24576, Holds::Image,
         "Программа и параметры записаны и проверены; lock-биты не записаны: запишите "
         "устройство заново."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.model) + " at " + std::to_string(r.stop_at_event));
        VirtualClock clock;
        ScopedClock scoped_clock(clock);
        vertanum::testing::Models models;
        TDevices& model = models.New(vertanum::testing::PositionOf(r.model));
        model.FirmwareOrigin = resources::ResourceOrigin::UserFolder;
        const FamilyFacts& f = FactsOfPosition(vertanum::testing::PositionOf(r.model));
        auto owned = std::make_unique<LetGoCountingCable>(MakeSimulatedChip(f.chip));
        LetGoCountingCable* cable = owned.get();
        SimulatedChip& chip = *cable->Chip();
        // A program from before, of no use to this model.
        const std::vector<std::uint8_t> old(chip.Flash().size(), 0x5A);
        chip.LoadFlash(old);
        const std::uint8_t lock = chip.LockBits();
        ScopedPortLibrary binding(std::move(owned));
        OpenTVicPort();
        SetPortFreeWaitDone(true);
        StoppingDisplay display(r.stop_at_event);
        RecordingMessages messages;
        RecordingFrontEnd front_end;

        EXPECT_EQ(ProgrammingRun(model, display, 1, messages, front_end), -1);

        const std::string text = std::string(kStoppedMessage) + "\r" + r.state;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{text});
        ASSERT_EQ(front_end.records.size(), 1u);
        EXPECT_EQ(front_end.records[0].outcome, RunOutcome::Stopped);
        EXPECT_EQ(front_end.records[0].message, text);
        EXPECT_EQ(cable->let_go, 1);
        EXPECT_FALSE(chip.ProgrammingEnabled());
        EXPECT_EQ(display.status, kIdleStatus);
        EXPECT_FALSE(display.percentage);
        EXPECT_FALSE(RunStopRequested());
        // Nothing was sent after the stop: what the chip holds is what the message says.
        switch (r.holds) {
            case Holds::Before:
                EXPECT_TRUE(chip.Flash() == old);
                break;
            case Holds::Part:
                EXPECT_FALSE(chip.Flash() == old);
                EXPECT_FALSE(chip.Flash() == model.FirmwareImage);
                break;
            case Holds::Image:
                EXPECT_TRUE(chip.Flash() == model.FirmwareImage);
                break;
        }
        EXPECT_EQ(chip.LockBits(), r.holds == Holds::Before ? lock : 0xFF);
    }
}

// A stop asked for once a run can no longer take it is not left for the next run.
TEST(RunStop, AStopAskedForBetweenRunsStopsNoRun) {
    vertanum::testing::Models models;
    TDevices& model = models.New(vertanum::testing::PositionOf("Qirel"));
    SimulationSession session(ChipType::ATtiny26);
    SetPortFreeWaitDone(true);
    RecordingDisplay display;
    RecordingMessages messages;
    RecordingFrontEnd front_end;
    RequestRunStop();
    EXPECT_EQ(ProgrammingRun(model, display, 1, messages, front_end), 1);
    EXPECT_EQ(front_end.records.at(0).outcome, RunOutcome::Success);
}
