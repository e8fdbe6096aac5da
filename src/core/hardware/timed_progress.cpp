#include "hardware/timed_progress.hpp"

#include <algorithm>
#include <cmath>

#include "hardware/clock.hpp"

namespace vertanum::hardware {

namespace {

// Below this much expected time done (a second, and a tenth of the whole), the pace of the run
// says too little to go by: steps that come in blocks (bytes written, then their steps) make it
// look slower than it is at a block's first step.
constexpr double kPaceKnownAfterUs = 1e6;
constexpr double kPaceKnownAfterShare = 0.1;

}  // namespace

void TimedProgress::ProcessEvents() {
    served_ = true;
    shown_.ProcessEvents();
}

void TimedProgress::SetMaximum(int maximum) {
    // The sequence's own steps stay its own while the bar follows the time.
    if (!planned_) shown_.SetMaximum(maximum);
}

void TimedProgress::SetPosition(int position) {
    const int before = position_;
    position_ = position;
    if (!planned_) {
        shown_.SetPosition(position);
        return;
    }
    // A sequence that goes back to an earlier position (to start its verification there) has
    // done no step by it.
    if (position <= before) return;
    steps_ += position - before;
    ShowTime();
    if (!served_) shown_.ProcessEvents();
    served_ = false;
}

void TimedProgress::ExpectTime(const TimePlan& plan) {
    plan_ = plan;
    planned_ = !plan.Empty();
    steps_ = 0;
    served_ = false;
    left_.reset();
    if (!planned_) {
        shown_.ShowTimeLeft(std::nullopt);
        return;
    }
    start_ticks_ = CurrentClock().Ticks();
    shown_.SetMaximum(kTimedProgressScale);
    ShowTime();
}

void TimedProgress::ShowTime() {
    const double total = plan_.TotalUs();
    const double done = std::min(plan_.DoneUs(steps_), total);
    shown_.SetPosition(
        total > 0.0 ? static_cast<int>(std::lround(kTimedProgressScale * done / total)) : 0);
    double left_us = total - done;
    if (done >= std::max(kPaceKnownAfterUs, kPaceKnownAfterShare * total)) {
        Clock& clock = CurrentClock();
        const double elapsed_us =
            static_cast<double>(clock.Ticks() - start_ticks_) / clock.TicksPerMicrosecond();
        left_us *= elapsed_us / done;
    }
    const auto left = static_cast<std::uint32_t>(std::ceil(std::max(left_us, 0.0) / 1e6));
    if (left_ == left) return;
    left_ = left;
    shown_.ShowTimeLeft(left);
}

}  // namespace vertanum::hardware
