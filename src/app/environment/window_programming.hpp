#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "framework/messages.hpp"
#include "hardware/programming_run.hpp"

class QLabel;
class QTimer;

namespace vertanum::app {

// The programming run's side of the main window: QApplication::alert for the window flashing
// (the window manager marks the window until the user turns to it), the end sound through Qt
// Multimedia, and the time in the third status-bar panel: counted from zero while the run goes,
// the run's own elapsed time once it ends.
class WindowProgrammingFrontEnd : public hardware::ProgrammingFrontEnd {
  public:
    WindowProgrammingFrontEnd(QWidget* window, QLabel* elapsed_panel, bool sound = true);
    ~WindowProgrammingFrontEnd() override;

    void FlashMainWindow(hardware::FlashFlags flags) override;
    void PlayWave(std::span<const std::uint8_t> wave) override;
    void ShowElapsedTime(std::string_view text) override;
    // The trainer's run says what it left in the simulated chip.
    bool TellsSimulatedChipState() const override { return hardware::PortIsSimulated(); }
    // Every run is kept in the programming journal; one that cannot be kept is said in one box
    // after the run's own message, which stays as it was.
    void RunEnded(const hardware::RunRecord& record) override;
    // The file the next run's images come from (empty: never saved), and where the journal's
    // failures are told.
    void SetJournalling(std::string document_path, Messages* messages);

    // The run starts: the panel counts its time from "00:00", once a second.
    void BeginRun();
    // The run has returned. A run that ended before it had a time of its own (it never got to
    // the device) leaves the panel as it was before it.
    void EndRun();
    bool Counting() const;

    int flashes = 0;  // how often attention was asked for
    int sounds = 0;   // how often the end sound was handed over
  private:
    void ShowCount();

    QPointer<QWidget> window_;
    QPointer<QLabel> elapsed_panel_;
    bool sound_;
    QTimer* ticker_ = nullptr;
    QElapsedTimer since_start_;
    QString before_run_;
    bool run_timed_ = false;
    std::string document_path_;
    Messages* journal_messages_ = nullptr;
};

}  // namespace vertanum::app
