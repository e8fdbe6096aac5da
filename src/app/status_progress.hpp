#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <functional>

#include "framework/progress_display.hpp"

namespace vertanum::app {

// The status label lblProcess and the progress display pbrProcess in the first status-bar panel,
// as the long operations see them, and the «Прервать» button beside them.
class StatusProgress : public ProgressDisplay {
  public:
    StatusProgress(QLabel* label, QProgressBar* bar, QToolButton* stop = nullptr);

    void SetStatus(std::string_view text) override;
    std::string Status() const override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override;
    void ShowPercentage(bool on) override;
    void ProcessEvents() override;
    // Beside the percentage in the bar: "47% · осталось 00:17".
    void ShowTimeLeft(std::optional<std::uint32_t> seconds) override;

    // Where a running operation may be stopped: the button shows while `on_stop` is set and
    // calls it when pressed; an empty one hides the button again. What stopping means (a
    // question first, the state the device is left in) is the operation's to decide and say.
    void OfferStop(std::function<void()> on_stop);
    bool StopOffered() const { return static_cast<bool>(on_stop_); }

  private:
    QLabel* label_;
    QProgressBar* bar_;
    QPointer<QToolButton> stop_;
    std::function<void()> on_stop_;
};

}  // namespace vertanum::app
