#include "status_progress.hpp"

#include <QCoreApplication>

#include "hardware/programming_run.hpp"

namespace vertanum::app {

StatusProgress::StatusProgress(QLabel* label, QProgressBar* bar, QToolButton* stop)
    : label_(label), bar_(bar), stop_(stop) {
    if (!stop_) return;
    stop_->setVisible(false);
    QObject::connect(stop_, &QToolButton::clicked, stop_, [this] {
        // Called with a copy: stopping may well withdraw the offer.
        if (const auto on_stop = on_stop_) on_stop();
    });
}

void StatusProgress::OfferStop(std::function<void()> on_stop) {
    on_stop_ = std::move(on_stop);
    if (stop_) stop_->setVisible(static_cast<bool>(on_stop_));
}

void StatusProgress::SetStatus(std::string_view text) {
    label_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Some sequences serve no window events for seconds; the new phase is drawn at once.
    label_->repaint();
}

std::string StatusProgress::Status() const {
    return label_->text().toStdString();
}

void StatusProgress::SetMaximum(int maximum) {
    bar_->setMaximum(maximum);
}

void StatusProgress::SetPosition(int position) {
    bar_->setValue(position);
}

int StatusProgress::Position() const {
    return bar_->value();
}

void StatusProgress::ShowPercentage(bool on) {
    bar_->setTextVisible(on);
}

void StatusProgress::ShowTimeLeft(std::optional<std::uint32_t> seconds) {
    if (!seconds) {
        bar_->setFormat("%p%");
        return;
    }
    const std::string left = hardware::FormatElapsed(std::uint64_t{*seconds} * 1000);
    bar_->setFormat(QString("%p% · осталось ") + QString::fromStdString(left));
}

void StatusProgress::ProcessEvents() {
    QCoreApplication::processEvents();
}

}  // namespace vertanum::app
