#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vertanum {

// What a long operation expects to spend, in the order it spends it: stretches of steps that
// take about the same time each, and time without steps (entering programming mode, an erase,
// the closing writes) before a stretch or after the last one. Microseconds.
class TimePlan {
  public:
    // Time spent before the next stretch of steps, or after the last one.
    TimePlan& Then(double microseconds) {
        pending_us_ += microseconds;
        return *this;
    }
    // `steps` steps of `step_us` each.
    TimePlan& Steps(long long steps, double step_us) {
        stretches_.push_back({pending_us_, steps, step_us});
        pending_us_ = 0.0;
        return *this;
    }
    bool Empty() const { return stretches_.empty() && pending_us_ == 0.0; }
    double TotalUs() const { return DoneUs(-1) + pending_us_; }
    // The time spent once `steps` steps are done (all of them for a negative count): the time
    // before a stretch counts from its first step on.
    double DoneUs(long long steps) const {
        double done = 0.0;
        for (const Stretch& s : stretches_) {
            if (steps == 0) break;
            const long long taken = steps < 0 ? s.steps : std::min(steps, s.steps);
            done += s.before_us + static_cast<double>(taken) * s.step_us;
            if (steps > 0) steps -= taken;
        }
        return done;
    }

  private:
    struct Stretch {
        double before_us;
        long long steps;
        double step_us;
    };
    std::vector<Stretch> stretches_;
    double pending_us_ = 0.0;
};

// The status label and the progress display of the main window as the long operations see them
// (programming, the port-free wait, building an editor): a text, a bar with maximum and position,
// a switch for the percentage text, and a point at which the front end may process pending
// events so the window keeps painting.
class ProgressDisplay {
  public:
    virtual ~ProgressDisplay() = default;
    virtual void SetStatus(std::string_view text) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual void ShowPercentage(bool on) = 0;
    virtual void ProcessEvents() = 0;
    // The text the status shows now, so that a passing text (a countdown) can hand it back.
    virtual std::string Status() const = 0;
    // What the operation expects its steps to take from here on; an empty plan when it is over.
    // A display that can turns it into a bar that moves with the time (a programming run's).
    virtual void ExpectTime(const TimePlan& plan) { (void)plan; }
    // The time the operation still needs, in whole seconds; none when there is nothing to say.
    virtual void ShowTimeLeft(std::optional<std::uint32_t> seconds) { (void)seconds; }

    void Advance() { SetPosition(Position() + 1); }
};

// A display that shows nothing; for work that needs none.
class SilentProgress : public ProgressDisplay {
  public:
    void SetStatus(std::string_view text) override { status_ = text; }
    std::string Status() const override { return status_; }
    void SetMaximum(int m) override { maximum_ = m; }
    void SetPosition(int p) override { position_ = p; }
    int Position() const override { return position_; }
    void ShowPercentage(bool) override {}
    void ProcessEvents() override {}
    int Maximum() const { return maximum_; }

  private:
    std::string status_;
    int maximum_ = 100;
    int position_ = 0;
};

}  // namespace vertanum
