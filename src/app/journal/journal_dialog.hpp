#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.hpp"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vertanum::app {

// Программирование → Журнал…: the programming runs the journal keeps, oldest first, filtered by
// the local date of their start and by model, and saved as CSV for a spreadsheet.
class TfrmJournal : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmJournal(std::string journal_path, QWidget* parent = nullptr);

    // Reads the journal again with the filters as they are set.
    void Refresh();
    // Writes the entries shown as CSV to `path`, as private as the journal; false with the
    // reason for a person.
    bool ExportTo(const QString& path, QString* why) const;

    // Where the export goes; nothing when the user cancels. The file dialog unless a test sets
    // its own answer.
    std::function<std::optional<QString>()> ask_export_file;

    const std::vector<journal::JournalEntry>& Shown() const { return shown_; }
    QTableWidget* tblJournal() const { return table_; }
    QCheckBox* chkSince() const { return since_on_; }
    QDateEdit* edtSince() const { return since_; }
    QCheckBox* chkUntil() const { return until_on_; }
    QDateEdit* edtUntil() const { return until_; }
    QComboBox* cbxModel() const { return model_; }
    QLabel* lblStatus() const { return status_; }
    QPushButton* btnExport() const { return export_; }

  private:
    void FillModels(const std::vector<journal::JournalEntry>& all);
    void Show(std::vector<journal::JournalEntry> entries);
    void Export();

    std::string journal_path_;
    std::vector<journal::JournalEntry> shown_;
    QTableWidget* table_ = nullptr;
    QCheckBox* since_on_ = nullptr;
    QDateEdit* since_ = nullptr;
    QCheckBox* until_on_ = nullptr;
    QDateEdit* until_ = nullptr;
    QComboBox* model_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* export_ = nullptr;
};

}  // namespace vertanum::app
