#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/progress_display.hpp"

namespace vertanum::hardware {

// The bar's scale while a plan is in force: tenths of a percent of the expected time.
inline constexpr int kTimedProgressScale = 1000;

// The display a programming run hands its sequence. The sequence counts its steps as it always
// has; once it has said what time it expects, the display underneath shows the share of that
// time done and the time left, where the share of steps would race through quick steps and
// crawl through slow ones. The time left is the expected time still to come at the pace the run
// has kept so far (a cable slower than its SCK phase, a chip that writes slowly).
//
// At a step of a sequence that serves the window nowhere itself, the window is served here, so
// that it keeps painting and its stop can be pressed.
class TimedProgress : public ProgressDisplay {
  public:
    explicit TimedProgress(ProgressDisplay& shown) : shown_(shown) {}

    void SetStatus(std::string_view text) override { shown_.SetStatus(text); }
    std::string Status() const override { return shown_.Status(); }
    void ShowPercentage(bool on) override { shown_.ShowPercentage(on); }
    void ProcessEvents() override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override { return position_; }
    void ExpectTime(const TimePlan& plan) override;

  private:
    void ShowTime();

    ProgressDisplay& shown_;
    TimePlan plan_;
    bool planned_ = false;
    int position_ = 0;
    long long steps_ = 0;
    bool served_ = false;
    std::uint64_t start_ticks_ = 0;
    std::optional<std::uint32_t> left_;
};

}  // namespace vertanum::hardware
