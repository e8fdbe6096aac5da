#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/programming/programming_test_support.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "hardware/timed_progress.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

// What the window would show, and when on the simulated cable's clock: the bar's position and
// the time left, from the moment the sequence says what it expects until it is over.
class ClockedDisplay : public RecordingDisplay {
  public:
    explicit ClockedDisplay(VirtualClock& clock) : clock_(clock) {}
    void SetMaximum(int m) override {
        RecordingDisplay::SetMaximum(m);
        if (m == kTimedProgressScale) start_us = clock_.ElapsedMicroseconds();
    }
    void SetPosition(int p) override {
        RecordingDisplay::SetPosition(p);
        if (maximum != kTimedProgressScale || p == 0) return;
        const double now = clock_.ElapsedMicroseconds();
        // Steps that come together (a block written, a batch read back) count as their last.
        if (!bar.empty() && bar.back().first == now) bar.pop_back();
        bar.emplace_back(now, p);
    }
    void ShowTimeLeft(std::optional<std::uint32_t> seconds) override {
        if (seconds) {
            const double now = clock_.ElapsedMicroseconds();
            if (!left.empty() && left.back().first == now) left.pop_back();
            left.emplace_back(now, *seconds);
        } else if (start_us >= 0.0 && end_us < 0.0) {
            end_us = clock_.ElapsedMicroseconds();
        }
    }

    double start_us = -1.0;
    double end_us = -1.0;
    std::vector<std::pair<double, int>> bar;
    std::vector<std::pair<double, std::uint32_t>> left;

  private:
    VirtualClock& clock_;
};

}  // namespace

// The bar moves with the time the run takes, not with its step count: at every point the share
// shown is within a few percent of the share of the run's time gone by, and the time left is the
// time the run still took.
TEST(TimedProgress, TheBarAndTheTimeLeftFollowTheTimeOfEachSequence) {
    for (const FamilyFacts& f : Families()) {
        SCOPED_TRACE(f.name);
        vertanum::testing::Models models;
        TDevices& model = models.New(f.position);
        SimulationSession session(f.chip);
        SetPortFreeWaitDone(true);
        ClockedDisplay shown(session.Clock());
        TimedProgress timed(shown);
        ASSERT_EQ(model.ProgramDevice(timed, 1), f.success);

        ASSERT_GE(shown.start_us, 0.0);
        ASSERT_GT(shown.end_us, shown.start_us);
        const double run_us = shown.end_us - shown.start_us;
        ASSERT_GE(shown.bar.size(), 20u);
        for (const auto& [at, position] : shown.bar) {
            const double gone = 100.0 * (at - shown.start_us) / run_us;
            EXPECT_NEAR(position / 10.0, gone, 3.0) << "at " << at / 1e6 << " s";
        }
        EXPECT_GE(shown.bar.back().second, 950);
        ASSERT_GE(shown.left.size(), 2u);
        for (const auto& [at, seconds] : shown.left) {
            const double still = (shown.end_us - at) / 1e6;
            EXPECT_NEAR(seconds, still, 1.0 + 0.05 * run_us / 1e6) << "at " << at / 1e6 << " s";
        }
        // Every step lets the window paint and take a stop, also where the sequence itself
        // serves it nowhere.
        EXPECT_GE(shown.events, f.advances);
        // The display is handed back as it was.
        EXPECT_EQ(shown.maximum, 100);
        EXPECT_EQ(shown.position, 0);
    }
}

TEST(TimedProgress, WithoutAPlanTheStepsPassThrough) {
    RecordingDisplay shown;
    TimedProgress timed(shown);
    timed.SetMaximum(288);
    timed.Advance();
    timed.Advance();
    EXPECT_EQ(shown.maximum, 288);
    EXPECT_EQ(shown.position, 2);
    EXPECT_EQ(shown.events, 0);
}

TEST(TimedProgress, AStepCountsItsShareOfTheTimeAndAStepBackIsNone) {
    RecordingDisplay shown;
    TimedProgress timed(shown);
    timed.SetMaximum(30);
    // A slow stretch of 10 steps, a quick one of 20, an erase before the first.
    timed.ExpectTime(TimePlan().Then(100.0).Steps(10, 80.0).Steps(20, 5.0));
    EXPECT_EQ(shown.maximum, kTimedProgressScale);
    const struct {
        int position;
        int shown;
    } rows[] = {
        {1, 180},             // the erase and one slow step of 1000 µs
        {10, 900}, {9, 900},  // back to where the verification starts: no step
        {10, 905}, {11, 910}, {30, 1000},
    };
    for (const auto& r : rows) {
        timed.SetPosition(r.position);
        EXPECT_EQ(shown.position, r.shown) << r.position;
        EXPECT_EQ(timed.Position(), r.position);
    }
}
