#include "environment/window_programming.hpp"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "journal/programming_journal.hpp"
#include "sound/end_sound.hpp"
#include "text/shown_text.hpp"

namespace vertanum::app {

WindowProgrammingFrontEnd::WindowProgrammingFrontEnd(QWidget* window, QLabel* elapsed_panel,
                                                     bool sound)
    : window_(window), elapsed_panel_(elapsed_panel), sound_(sound) {
    ticker_ = new QTimer(window);
    ticker_->setObjectName("tmrRunTime");
    // Often enough that the seconds never seem to stand still between two ticks.
    ticker_->setInterval(250);
    QObject::connect(ticker_, &QTimer::timeout, ticker_, [this] { ShowCount(); });
}

WindowProgrammingFrontEnd::~WindowProgrammingFrontEnd() {
    // The timer belongs to the window, which may outlive this front end.
    if (ticker_) ticker_->stop();
}

void WindowProgrammingFrontEnd::FlashMainWindow(hardware::FlashFlags flags) {
    // Stopping needs nothing: the alert ends when the user turns to the window.
    if (flags == hardware::FlashFlags::Stop || !window_) return;
    ++flashes;
    QApplication::alert(window_, 0);
}

void WindowProgrammingFrontEnd::PlayWave(std::span<const std::uint8_t> wave) {
    ++sounds;
    if (sound_) PlayWaveFromMemory(wave);
}

void WindowProgrammingFrontEnd::ShowElapsedTime(std::string_view text) {
    // The run's own time replaces the count.
    ticker_->stop();
    run_timed_ = true;
    if (elapsed_panel_) {
        elapsed_panel_->setText(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void WindowProgrammingFrontEnd::RunEnded(const hardware::RunRecord& record) {
    std::string error;
    if (journal::KeepRun(record, document_path_, &error) || !journal_messages_) return;
    journal_messages_->Show({MessageIcon::Warning,
                             "Программирование не записано в журнал: " + error + ".\rЖурнал: " +
                                 text::ShownPath(journal::ProgrammingJournal::DefaultPath()),
                             MessageButtons::Ok, MessageAnswer::Ok});
}

void WindowProgrammingFrontEnd::SetJournalling(std::string document_path, Messages* messages) {
    document_path_ = std::move(document_path);
    journal_messages_ = messages;
}

void WindowProgrammingFrontEnd::BeginRun() {
    before_run_ = elapsed_panel_ ? elapsed_panel_->text() : QString();
    run_timed_ = false;
    since_start_.start();
    ShowCount();
    ticker_->start();
}

void WindowProgrammingFrontEnd::EndRun() {
    ticker_->stop();
    if (!run_timed_ && elapsed_panel_) elapsed_panel_->setText(before_run_);
}

bool WindowProgrammingFrontEnd::Counting() const {
    return ticker_->isActive();
}

void WindowProgrammingFrontEnd::ShowCount() {
    if (!elapsed_panel_) return;
    elapsed_panel_->setText(QString::fromStdString(
        hardware::FormatElapsed(static_cast<std::uint64_t>(since_start_.elapsed()))));
}

}  // namespace vertanum::app
