#pragma once

#include <utility>

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <vector>

#include "report/report_document.hpp"

class QPainter;
class QPagedPaintDevice;

namespace vertanum::app {

// One text of a laid-out page, in layout units: pixels of a 96 dpi screen, the page band being
// 758 of them wide.
struct ReportItem {
    QRectF box;
    QString text;
    int point_size = 10;
    bool line = false;  // a line across the band instead of a text
    // A parameter's caption or value: wrapped within its box, which is as tall as the wrapped
    // text needs; any other text is one line, drawn whole.
    bool wrap = false;
};

struct ReportPage {
    std::vector<ReportItem> items;
};

inline constexpr double kReportBandWidth = 758.0;
// The band fills an A4 page between margins of 5 mm at the sides (200 mm, about 758 pixels at
// 96 dpi) and 10 mm at the top and bottom; the page's height in the band's units.
inline constexpr double kReportSideMargin = 5.0;
inline constexpr double kReportTopMargin = 10.0;
inline constexpr double kReportPageHeight =
    kReportBandWidth * (297.0 - 2 * kReportTopMargin) / (210.0 - 2 * kReportSideMargin);

// The bands of the report: the title once, the column heads and the footer "Лист N из M" on
// every page, one line per record, the summary with the time it was made at the end.
std::vector<ReportPage> LayOutReport(const ReportDocument& document);

// Arial where it is installed, else a face with the same metrics (Liberation Sans), else the
// system's sans serif.
QString ReportFontFamily();

// The report's font at `point_size`, and the width of `text` in it, in layout units (a point is
// 96/72 units).
QFont ReportFont(int point_size);
double ReportTextWidth(const QString& text, int point_size);
// The height of `text` wrapped within `width` (layout units) at `point_size`.
double ReportWrappedHeight(const QString& text, double width, int point_size);

// An A4 page with the report's margins, for printers and PDF files.
QPageLayout ReportPageLayout();

// Draws one page scaled to `target` (device pixels).
void PaintReportPage(QPainter& painter, const ReportPage& page, const QRectF& target);

// Prints every page on a printer or a PDF writer; false when the device cannot be painted on.
bool PrintReport(const std::vector<ReportPage>& pages, QPagedPaintDevice& device);

// Where an export goes: its path, the document it is made from (the export holds the same codes,
// so it is never readable by more users than that file), and where to say why it failed.
struct ReportOutput {
    ReportOutput(QString to, QString from = {}, QString* reason = nullptr)
        : path(std::move(to)), made_from(std::move(from)), why(reason) {}
    QString path;
    QString made_from;
    QString* why;
};

// The report as a PDF file; false when it cannot be written.
bool ExportReportPdf(const ReportDocument& document, const ReportOutput& output);
// The report as plain UTF-8 text or as RTF, from the writers of the core.
bool ExportReportText(const ReportDocument& document, const ReportOutput& output);
bool ExportReportRtf(const ReportDocument& document, const ReportOutput& output);

// A prepared report kept in a file of its own (JSON) and read back.
bool SavePreparedReport(const ReportDocument& document, const ReportOutput& output);
bool LoadPreparedReport(const QString& path, ReportDocument& document);

}  // namespace vertanum::app
