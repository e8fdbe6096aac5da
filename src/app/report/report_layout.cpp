#include "report/report_layout.hpp"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "config/safe_write.hpp"
#include "report/report_rtf.hpp"
#include "report/report_text.hpp"

namespace vertanum::app {
namespace {

constexpr double kTitleHeight = 28;
constexpr double kHeaderHeight = 22;
constexpr double kRecordHeight = 15;
constexpr double kSummaryHeight = 40;
constexpr double kFooterHeight = 22;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Fonts are made this many times the size they are drawn at, so that fractional pixel sizes
// (10 points are 13⅓ units) keep their size.
constexpr double kFontFine = 16.0;

ReportItem Text(double left, double top, double width, double height, QString text, int size) {
    return {QRectF(left, top, width, height), std::move(text), size, false, false};
}

// Every export lands the way a configuration does: whole or not at all, never over a
// write-protected file, keeping the permissions of the file it replaces, and never readable by
// more users than the document it is made from.
bool WriteWhole(const ReportOutput& output, const QByteArray& bytes) {
    config::FileError error;
    auto file = config::PendingFile::Begin(output.path.toStdString(), &error,
                                           output.made_from.toStdString());
    const bool written = file && file->Commit(bytes.toStdString(), &error);
    if (!written && output.why) *output.why = QString::fromStdString(error.message);
    return written;
}

}  // namespace

QString ReportFontFamily() {
    // Looked up once: every text of every page asks.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Arial", "Liberation Sans"}) {
            if (families.contains(name, Qt::CaseInsensitive)) return QString(name);
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont ReportFont(int point_size) {
    QFont font(ReportFontFamily());
    font.setPixelSize(std::max(1, static_cast<int>(point_size * 96.0 / 72.0 * kFontFine + 0.5)));
    return font;
}

double ReportTextWidth(const QString& text, int point_size) {
    return QFontMetricsF(ReportFont(point_size)).horizontalAdvance(text) / kFontFine;
}

double ReportWrappedHeight(const QString& text, double width, int point_size) {
    const QRectF bounds = QFontMetricsF(ReportFont(point_size))
                              .boundingRect(QRectF(0, 0, width * kFontFine, 1e6),
                                            Qt::AlignLeft | Qt::TextWordWrap, text);
    return bounds.height() / kFontFine;
}

QPageLayout ReportPageLayout() {
    return QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kReportSideMargin, kReportTopMargin, kReportSideMargin, kReportTopMargin),
        QPageLayout::Millimeter);
}

std::vector<ReportPage> LayOutReport(const ReportDocument& document) {
    std::vector<ReportPage> pages;
    const double body_bottom = kReportPageHeight - kFooterHeight;
    double y = 0;
    auto new_page = [&] {
        pages.emplace_back();
        y = 0;
        if (pages.size() == 1) {
            ReportPage& page = pages.back();
            page.items.push_back(Text(20, y, 96, kTitleHeight, kReportHeading, 10));
            // The model's caption may run on to the band's edge: some captions are long.
            page.items.push_back(Text(128, y, kReportBandWidth - 20 - 128, kTitleHeight,
                                      Q(document.device_caption), 10));
            y += kTitleHeight;
        }
        ReportPage& page = pages.back();
        page.items.push_back(Text(20, y, 372, kHeaderHeight, kReportParameterHead, 10));
        page.items.push_back(Text(392, y, 348, kHeaderHeight, kReportValueHead, 10));
        y += kHeaderHeight;
    };
    new_page();
    for (const ReportRecord& record : document.records) {
        // The caption may run under the value column only as far as the value leaves room; a
        // longer one goes on in the lines below, and the record grows with it.
        const QString caption = Q(record.Caption);
        const QString result = Q(record.Result);
        const double caption_width = record.Result.empty() ? 684 : 368;
        const double height =
            std::max({kRecordHeight, ReportWrappedHeight(caption, caption_width, 8) + 2,
                      ReportWrappedHeight(result, 348, 8) + 2});
        if (y + height > body_bottom) new_page();
        ReportPage& page = pages.back();
        page.items.push_back(Text(20, y, caption_width, height, caption, 8));
        page.items.back().wrap = true;
        page.items.push_back(Text(392, y, 348, height, result, 8));
        page.items.back().wrap = true;
        y += height;
    }
    if (y + kSummaryHeight > body_bottom) new_page();
    ReportPage& last = pages.back();
    last.items.push_back(Text(20, y + 8, 156, 18, kReportCreatedLabel, 10));
    last.items.push_back(Text(184, y + 8, 68, 18, Q(document.date), 10));
    last.items.push_back(Text(260, y + 8, 68, 18, Q(document.time), 10));
    last.items.push_back(Text(20, y + 28, 718, 10, kReportClosingLine, 6));

    const int total = static_cast<int>(pages.size());
    for (int n = 0; n < total; ++n) {
        pages[static_cast<std::size_t>(n)].items.push_back(
            Text(556, kReportPageHeight - kFooterHeight + 4, 180, 18,
                 QString("Лист %1 из %2").arg(n + 1).arg(total), 10));
    }
    return pages;
}

void PaintReportPage(QPainter& painter, const ReportPage& page, const QRectF& target) {
    const double scale = target.width() / kReportBandWidth;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale / kFontFine, scale / kFontFine);
    for (const ReportItem& item : page.items) {
        const QRectF box(item.box.topLeft() * kFontFine, item.box.size() * kFontFine);
        if (item.line) {
            painter.drawLine(box.topLeft(), box.topRight());
            continue;
        }
        painter.setFont(ReportFont(item.point_size));
        if (item.wrap) {
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, item.text);
        } else {
            painter.drawText(
                box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                item.text);
        }
    }
    painter.restore();
}

bool PrintReport(const std::vector<ReportPage>& pages, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The painter's origin is the top left corner of the printable area inside the margins.
    const double width = device.width();
    const QRectF target(0, 0, width, width * kReportPageHeight / kReportBandWidth);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        if (n > 0 && !device.newPage()) return false;
        PaintReportPage(painter, pages[n], target);
    }
    return painter.end();
}

bool ExportReportPdf(const ReportDocument& document, const ReportOutput& output) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(kReportTitle);
        writer.setCreator("Вертанум");
        writer.setPageLayout(ReportPageLayout());
        writer.setResolution(300);
        if (!PrintReport(LayOutReport(document), writer)) return false;
    }
    return WriteWhole(output, pdf);
}

bool ExportReportText(const ReportDocument& document, const ReportOutput& output) {
    return WriteWhole(output, QByteArray::fromStdString(WriteReportText(document)));
}

bool ExportReportRtf(const ReportDocument& document, const ReportOutput& output) {
    return WriteWhole(output, QByteArray::fromStdString(WriteReportRtf(document)));
}

bool SavePreparedReport(const ReportDocument& document, const ReportOutput& output) {
    QJsonArray records;
    for (const ReportRecord& r : document.records) {
        records.append(QJsonArray{Q(r.Name), Q(r.Caption), Q(r.Result)});
    }
    const QJsonObject root{{"format", "vertanum-report"},
                           {"version", 1},
                           {"device", Q(document.device_caption)},
                           {"date", Q(document.date)},
                           {"time", Q(document.time)},
                           {"records", records}};
    return WriteWhole(output, QJsonDocument(root).toJson());
}

bool LoadPreparedReport(const QString& path, ReportDocument& document) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = json.object();
    if (root.value("format").toString() != "vertanum-report" || !root.value("records").isArray()) {
        return false;
    }
    ReportDocument loaded;
    loaded.device_caption = root.value("device").toString().toStdString();
    loaded.date = root.value("date").toString().toStdString();
    loaded.time = root.value("time").toString().toStdString();
    for (const QJsonValue& value : root.value("records").toArray()) {
        const QJsonArray fields = value.toArray();
        if (fields.size() != 3) return false;
        loaded.records.push_back({fields[0].toString().toStdString(),
                                  fields[1].toString().toStdString(),
                                  fields[2].toString().toStdString()});
    }
    document = std::move(loaded);
    return true;
}

}  // namespace vertanum::app
