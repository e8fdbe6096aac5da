#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "dialogs.hpp"
#include "framework/document_diff.hpp"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vertanum::app {

// The names a comparison gives its two sides: in the list's headings and in the text.
struct ComparedNames {
    QString a;  // "Документ"
    QString b;  // the file's name
    // The same in the printed or saved text: the full paths, or a word for a document that has
    // none.
    QString a_in_text;
    QString b_in_text;
};

// What differs between two documents: the rows with both values, in grid order, then the image
// bytes no row shows and the keys of the files no model owns. Choosing a row asks the window to
// show it in the grid; the list can be printed or saved as text.
class CompareDialog : public QDialog {
    Q_OBJECT

  public:
    CompareDialog(DocumentDiff diff, ComparedNames names, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    QLabel* Summary() const { return summary_; }
    // The comparison as the printout and the saved text have it.
    QString Text() const;

    // Files a saved text must never replace: the documents compared.
    void SetProtectedFiles(QStringList files) { protected_files_ = std::move(files); }
    // The document whose codes the text holds: the saved text is no more readable than it.
    void SetMadeFrom(QString path) { made_from_ = std::move(path); }
    void SetSaveSuggestion(FileSuggestion start) { save_start_ = std::move(start); }

    // Writes the text to `path`, whole or not at all. False, with the reason, when it cannot.
    bool SaveTextTo(const QString& path, QString* why) const;

  signals:
    // A row of the list was chosen: its Name.
    void RowChosen(const QString& name);

  private:
    void Fill();
    void Print();
    void SaveAsText();
    void ItemChosen(QTreeWidgetItem* item);

    DocumentDiff diff_;
    ComparedNames names_;
    QLabel* summary_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QStringList protected_files_;
    QString made_from_;
    FileSuggestion save_start_;
};

// The data role under which a list item keeps the Name of its row (none for other items).
inline constexpr int kRowNameRole = Qt::UserRole + 1;

}  // namespace vertanum::app
