#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "hardware/device_series.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vertanum::app {

// What a series needs of the window: the open document, the port chosen, the window's status
// and progress, its boxes and the front end every run goes through (the time panel, the alert,
// the end sound, the record each run leaves).
struct SeriesTools {
    TInsDevices* editor = nullptr;
    TDevices* model = nullptr;
    std::uint16_t port = 1;
    ProgressDisplay* progress = nullptr;
    Messages* messages = nullptr;
    hardware::ProgrammingFrontEnd* front_end = nullptr;
    // Each device's record besides the front end's own; may be empty.
    std::function<void(const hardware::RunRecord&)> record;
};

// Программирование → «Серия…»: one document into many devices, each with the next value of one
// number row (a module's address). The row, the range and what a failed device does are chosen
// here; Start checks every value, then awaits, programs and awaits out one device after another
// while the list fills; Stop ends the series after the device on the cable. The dialog cannot be
// closed while a series goes.
class SeriesDialog : public QDialog {
    Q_OBJECT

  public:
    SeriesDialog(SeriesTools tools, QWidget* parent = nullptr);
    ~SeriesDialog() override;

    QComboBox* cmbSeriesRow() const { return row_; }
    QSpinBox* edtSeriesFrom() const { return from_; }
    QSpinBox* edtSeriesTo() const { return to_; }
    QCheckBox* chkSeriesSkip() const { return skip_; }
    QPushButton* btnSeriesStart() const { return start_; }
    QPushButton* btnSeriesStop() const { return stop_; }
    QPushButton* btnSeriesClose() const { return close_; }
    QListWidget* lstSeriesDevices() const { return devices_; }
    QLabel* lblSeriesStatus() const { return status_; }
    QLabel* lblSeriesSummary() const { return summary_; }

    bool Running() const { return running_; }
    // The last series' result; nothing before the first.
    const std::optional<hardware::SeriesResult>& Result() const { return result_; }
    // Run records handed on by the last series.
    int RecordsSeen() const { return records_seen_; }
    // Called with the dialog after each device, while the series goes (tests press Stop here).
    std::function<void(SeriesDialog&)> after_device;

  public slots:
    void reject() override;

  private:
    void ChooseRow();
    void Start();
    void ShowRunning(bool running);

    SeriesTools tools_;
    QComboBox* row_ = nullptr;
    QSpinBox* from_ = nullptr;
    QSpinBox* to_ = nullptr;
    QCheckBox* skip_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
    QListWidget* devices_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* summary_ = nullptr;
    bool running_ = false;
    bool stop_asked_ = false;
    int records_seen_ = 0;
    std::optional<hardware::SeriesResult> result_;
};

}  // namespace vertanum::app
