#pragma once

#include <QDialog>
#include <vector>

#include "dialogs.hpp"
#include "report/report_layout.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;
class QVBoxLayout;

namespace vertanum::app {

// The report's preview: the pages at a zoom, printing, searching the text, saving and loading
// the prepared report, exports to text, RTF and PDF, and closing.
// `path` ending in the extension of the file dialog's `filter` ("Документ PDF (*.pdf)"): added
// when it is missing, without a second dot after a name that ends in one.
QString WithFilterExtension(const QString& path, const QString& filter);

// The name the print dialog offers its PDF file under: the report's title without its closing
// full stop, so that the file is "….pdf", not "…..pdf".
QString PrintDocumentName();

// The formats the report is exported to, for a save dialog; PDF first.
extern const char* const kExportFilters;

class TfrmPreview : public QDialog {
    Q_OBJECT

  public:
    TfrmPreview(ReportDocument document, QWidget* parent = nullptr);

    const ReportDocument& Document() const { return document_; }
    const std::vector<ReportPage>& Pages() const { return pages_; }
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);

    // Finds the next text containing `text` (any letter case) after the last one found, marks it
    // and scrolls to it; false when there is none.
    bool FindNext(const QString& text);
    // The page and item of the last text found; -1 when none.
    int FoundPage() const { return found_page_; }
    int FoundItem() const { return found_item_; }
    // Where the last text found stands in the visible part of the pages (viewport
    // coordinates); empty when none was found.
    QRect FoundItemOnScreen() const;

    // Replaces the report by a prepared one from a file.
    bool LoadPrepared(const QString& path);

    // The open configuration, which no export may replace, however its path is spelt.
    void SetProtectedFile(const QString& path) { protected_file_ = path; }
    // Writes the report to `path` in the format a save-dialog `filter` names (a prepared report
    // when it names none). False, with the message to show in `why`, when refused or not written.
    bool ExportTo(const QString& path, const QString& filter, QString* why);
    // Where the export dialog starts: the document's folder, the name without its extension.
    void SetExportSuggestion(FileSuggestion beside) { export_suggestion_ = std::move(beside); }
    // The export dialog's start as it shows it: that folder and name with ".pdf", PDF chosen.
    FileSuggestion ExportStart() const;
    QToolBar* ToolBar() const { return tool_bar_; }

  private:
    QString protected_file_;
    FileSuggestion export_suggestion_;
    void Render();
    QImage PageImage(std::size_t page) const;
    // The found text's box on its page label, in the label's pixels.
    QRect FoundBoxOnLabel() const;
    void Print();
    void SaveAs();
    void Open();

    ReportDocument document_;
    std::vector<ReportPage> pages_;
    double zoom_ = 1.0;
    int found_page_ = -1;
    int found_item_ = -1;
    QToolBar* tool_bar_ = nullptr;
    QComboBox* zoom_box_ = nullptr;
    QLineEdit* find_ = nullptr;
    QLabel* status_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* sheet_ = nullptr;
    QVBoxLayout* sheet_layout_ = nullptr;
    std::vector<QLabel*> page_labels_;
};

}  // namespace vertanum::app
