#include "series/series_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <limits>

#include "devices/chip_of_model.hpp"
#include "framework/editor/row_model.hpp"

namespace vertanum::app {

namespace {

using hardware::SeriesDevice;
using hardware::SeriesResult;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::optional<int> Number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The window's status and bar, with the dialog's own line saying the same: the dialog stands
// over the window while the series goes.
class DialogProgress : public ProgressDisplay {
  public:
    DialogProgress(ProgressDisplay& window, QLabel& label) : window_(window), label_(label) {}
    void SetStatus(std::string_view text) override {
        window_.SetStatus(text);
        label_.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    void SetMaximum(int maximum) override { window_.SetMaximum(maximum); }
    void SetPosition(int position) override { window_.SetPosition(position); }
    int Position() const override { return window_.Position(); }
    void ShowPercentage(bool on) override { window_.ShowPercentage(on); }
    void ProcessEvents() override { window_.ProcessEvents(); }
    std::string Status() const override { return window_.Status(); }

  private:
    ProgressDisplay& window_;
    QLabel& label_;
};

}  // namespace

SeriesDialog::SeriesDialog(SeriesTools tools, QWidget* parent)
    : QDialog(parent), tools_(std::move(tools)) {
    setObjectName("frmSeries");
    setWindowTitle("Серия устройств");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Устройства программируются одно за другим из этого документа; выбранный параметр "
        "получает у каждого следующего устройства следующее значение. Подключите устройство, "
        "дождитесь записи, отключите его и подключите следующее.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    row_ = new QComboBox(this);
    row_->setObjectName("cmbSeriesRow");
    if (tools_.editor && tools_.editor->Rows()) {
        for (const Row* row : hardware::SeriesRows(*tools_.editor->Rows())) {
            row_->addItem(Text(row->Caption() + " (" + row->Name() + ")"), Text(row->Name()));
        }
    }
    form->addRow("Параметр:", row_);
    auto* range = new QHBoxLayout;
    from_ = new QSpinBox(this);
    from_->setObjectName("edtSeriesFrom");
    to_ = new QSpinBox(this);
    to_->setObjectName("edtSeriesTo");
    range->addWidget(from_);
    range->addWidget(new QLabel("до", this));
    range->addWidget(to_);
    range->addStretch();
    form->addRow("Значения от:", range);
    skip_ = new QCheckBox("Неисправное устройство пропустить и продолжить серию", this);
    skip_->setObjectName("chkSeriesSkip");
    form->addRow(skip_);
    layout->addLayout(form);

    status_ = new QLabel(this);
    status_->setObjectName("lblSeriesStatus");
    layout->addWidget(status_);
    devices_ = new QListWidget(this);
    devices_->setObjectName("lstSeriesDevices");
    layout->addWidget(devices_, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName("lblSeriesSummary");
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton("Начать", this);
    start_->setObjectName("btnSeriesStart");
    stop_ = new QPushButton("Остановить после этого устройства", this);
    stop_->setObjectName("btnSeriesStop");
    close_ = new QPushButton("Закрыть", this);
    close_->setObjectName("btnSeriesClose");
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    resize(560, 480);

    connect(row_, &QComboBox::currentIndexChanged, this, [this] { ChooseRow(); });
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(stop_, &QPushButton::clicked, this, [this] {
        stop_asked_ = true;
        stop_->setEnabled(false);
        status_->setText("Серия закончится после устройства на кабеле.");
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    ChooseRow();
    ShowRunning(false);
}

SeriesDialog::~SeriesDialog() = default;

void SeriesDialog::ChooseRow() {
    int lowest = 0;
    int highest = 999999;
    int now = 1;
    const Row* row = nullptr;
    if (tools_.editor && tools_.editor->Rows() && row_->currentIndex() >= 0) {
        row = tools_.editor->Rows()->Find(row_->currentData().toString().toStdString());
    }
    if (row != nullptr && row->Kind() == RowKind::Pick) {
        // A list's numbers bound the range.
        lowest = std::numeric_limits<int>::max();
        highest = std::numeric_limits<int>::min();
        for (const std::string& item : row->Items()) {
            if (const auto n = Number(item)) {
                lowest = std::min(lowest, *n);
                highest = std::max(highest, *n);
            }
        }
    }
    if (row != nullptr) now = Number(row->Value()).value_or(lowest);
    now = std::clamp(now, lowest, highest);
    from_->setRange(lowest, highest);
    to_->setRange(lowest, highest);
    from_->setValue(now);
    to_->setValue(std::min(highest, now + 15));
}

void SeriesDialog::ShowRunning(bool running) {
    running_ = running;
    const bool can_start = !running && row_->count() > 0;
    row_->setEnabled(!running);
    from_->setEnabled(!running);
    to_->setEnabled(!running);
    skip_->setEnabled(!running);
    start_->setEnabled(can_start);
    close_->setEnabled(!running);
    stop_->setEnabled(running);
    if (row_->count() == 0 && !running) {
        status_->setText("У этой модели нет числовых параметров для серии.");
    }
}

void SeriesDialog::reject() {
    // The device on the cable is finished first: Stop says so, closing would not.
    if (running_) return;
    QDialog::reject();
}

void SeriesDialog::Start() {
    if (running_ || row_->count() == 0 || !tools_.editor || !tools_.model || !tools_.progress ||
        !tools_.messages || !tools_.front_end) {
        return;
    }
    if (from_->value() > to_->value()) {
        tools_.messages->Error("Начало серии больше её конца.");
        return;
    }
    hardware::SeriesRequest request;
    request.editor = tools_.editor;
    request.model = tools_.model;
    request.chip = ChipOfModel(*tools_.model);
    request.port = tools_.port;
    request.plan = {row_->currentData().toString().toStdString(), from_->value(), to_->value()};
    request.on_failure =
        skip_->isChecked() ? hardware::SeriesOnFailure::Skip : hardware::SeriesOnFailure::Stop;
    devices_->clear();
    summary_->clear();
    records_seen_ = 0;
    stop_asked_ = false;
    ShowRunning(true);
    const std::size_t count = request.plan.Count();
    const std::string row_name = request.plan.row_name;
    hardware::SeriesHooks hooks;
    hooks.record = [this](const hardware::RunRecord& record) {
        ++records_seen_;
        if (tools_.record) tools_.record(record);
    };
    hooks.device_done = [this, count, row_name](const SeriesDevice& device) {
        QString line = Text(hardware::SeriesDeviceLine(device, count, row_name));
        if (device.outcome != hardware::RunOutcome::Success && !device.message.empty()) {
            line += " — " + Text(MessageLines(device.message)).replace('\n', ' ');
        }
        devices_->addItem(line);
        devices_->scrollToBottom();
        if (after_device) after_device(*this);
    };
    hooks.stop_requested = [this] { return stop_asked_; };
    DialogProgress progress(*tools_.progress, *status_);
    result_ =
        hardware::RunDeviceSeries(request, progress, *tools_.messages, *tools_.front_end, hooks);
    ShowRunning(false);
    status_->clear();
    QString summary = Text(MessageLines(hardware::SeriesSummaryText(*result_)));
    summary_->setText(summary);
}

}  // namespace vertanum::app
