// The parameter report: its table from a real document, the layout with its footer, the
// preview's search and prepared reports, the PDF and text exports read back.
#include <QFile>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <map>

#include "app_test_support.hpp"
#include "framework/editor/ins_devices.hpp"
#include "report/report_layout.hpp"
#include "report/report_preview.hpp"
#include "report/report_table.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

ReportDocument KrvReport(WindowUnderTest& w) {
    w.NewKrv();
    ReportTable table;
    FillReportTable(*w->Editors().At(kKrv)->Rows(), table);
    return MakeReportDocument(table, w->Registry().At(kKrv)->Caption,
                              std::chrono::system_clock::now());
}

// The texts of a PDF file as QPdfWriter writes it, read back page by page: each text drawn is
// one block of glyphs (BT … ET) in a compressed content stream, turned back into characters
// through its font's ToUnicode map.
class PdfText {
  public:
    explicit PdfText(QByteArray pdf) : pdf_(std::move(pdf)) {
        static const QRegularExpression page(
            "\\b(\\d+) 0 obj\\s*<<\\s*/Type /Page\\s[^>]*?/Contents (\\d+) 0 R");
        for (auto it = page.globalMatch(QString::fromLatin1(pdf_)); it.hasNext();) {
            pages.push_back(PageTexts(it.next().captured(2).toInt()));
        }
    }
    // Spaces come back as the characters their glyph was first mapped from; they are spaces.
    std::vector<QStringList> pages;

  private:
    QByteArray Dictionary(int object) const {
        const QByteArray head = "\n" + QByteArray::number(object) + " 0 obj";
        const qsizetype at = pdf_.indexOf(head);
        if (at < 0) return {};
        const qsizetype end = pdf_.indexOf("endobj", at);
        const qsizetype stream = pdf_.indexOf("stream", at);
        return pdf_.mid(at, (stream >= 0 && stream < end ? stream : end) - at);
    }

    QByteArray Stream(int object) const {
        const QByteArray head = "\n" + QByteArray::number(object) + " 0 obj";
        const qsizetype at = pdf_.indexOf(head);
        if (at < 0) return {};
        qsizetype begin = pdf_.indexOf("stream", at);
        if (begin < 0) return {};
        begin += 6;
        if (pdf_[begin] == '\r') ++begin;
        if (pdf_[begin] == '\n') ++begin;
        qsizetype end = pdf_.indexOf("endstream", begin);
        if (end > begin && pdf_[end - 1] == '\n') --end;
        if (end > begin && pdf_[end - 1] == '\r') --end;
        const QByteArray raw = pdf_.mid(begin, end - begin);
        if (!Dictionary(object).contains("/FlateDecode")) return raw;
        // qUncompress wants the expected size in front; it grows its buffer as needed.
        QByteArray sized(4, '\0');
        const quint32 guess = static_cast<quint32>(raw.size() * 8 + 1024);
        for (int i = 0; i < 4; ++i) sized[i] = static_cast<char>((guess >> (24 - 8 * i)) & 0xFF);
        return qUncompress(sized + raw);
    }

    // Glyph to characters, from the ToUnicode map of the font in `font_object`.
    const std::map<unsigned, QString>& FontMap(int font_object) {
        auto found = fonts_.find(font_object);
        if (found != fonts_.end()) return found->second;
        std::map<unsigned, QString>& map = fonts_[font_object];
        static const QRegularExpression to_unicode("/ToUnicode (\\d+) 0 R");
        const auto reference = to_unicode.match(QString::fromLatin1(Dictionary(font_object)));
        if (!reference.hasMatch()) return map;
        const QString cmap = QString::fromLatin1(Stream(reference.captured(1).toInt()));
        const auto hex = [](const QString& text) { return text.toUInt(nullptr, 16); };
        static const QRegularExpression range(
            "<([0-9A-Fa-f]+)> <([0-9A-Fa-f]+)> (\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)");
        static const QRegularExpression code("<([0-9A-Fa-f]+)>");
        for (auto it = range.globalMatch(cmap); it.hasNext();) {
            const auto m = it.next();
            const unsigned first = hex(m.captured(1));
            const unsigned last = hex(m.captured(2));
            if (m.captured(3).startsWith('[')) {
                unsigned glyph = first;
                for (auto c = code.globalMatch(m.captured(3)); c.hasNext(); ++glyph) {
                    map[glyph] = QChar(static_cast<char16_t>(hex(c.next().captured(1))));
                }
            } else {
                const unsigned start = hex(m.captured(3).mid(1, m.captured(3).size() - 2));
                for (unsigned glyph = first; glyph <= last; ++glyph) {
                    map[glyph] = QChar(static_cast<char16_t>(start + glyph - first));
                }
            }
        }
        return map;
    }

    QStringList PageTexts(int contents) {
        const QString content = QString::fromLatin1(Stream(contents));
        static const QRegularExpression block("BT(.*?)ET",
                                              QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression font("/F(\\d+) [\\d.]+ Tf");
        static const QRegularExpression glyphs("<([0-9A-Fa-f]+)> Tj");
        QStringList texts;
        for (auto b = block.globalMatch(content); b.hasNext();) {
            const QString body = b.next().captured(1);
            const auto f = font.match(body);
            if (!f.hasMatch()) continue;
            const auto& map = FontMap(f.captured(1).toInt());
            QString text;
            for (auto g = glyphs.globalMatch(body); g.hasNext();) {
                const QString codes = g.next().captured(1);
                for (qsizetype i = 0; i + 4 <= codes.size(); i += 4) {
                    const auto found = map.find(codes.mid(i, 4).toUInt(nullptr, 16));
                    text += found == map.end() ? QString("?") : found->second;
                }
            }
            texts << text.replace('\t', ' ');
        }
        return texts;
    }

    QByteArray pdf_;
    std::map<int, std::map<unsigned, QString>> fonts_;
};

int Count(const QByteArray& bytes, const QByteArray& what) {
    int n = 0;
    for (qsizetype at = bytes.indexOf(what); at >= 0; at = bytes.indexOf(what, at + 1)) ++n;
    return n;
}

}  // namespace

class ReportPreviewTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void krvTableAndLayout() {
        WindowUnderTest w;
        const ReportDocument report = KrvReport(w);
        QVERIFY(report.records.size() > 1400);
        QCOMPARE(QString::fromStdString(report.records[0].Caption), QString("Код мастера"));
        const auto pages = LayOutReport(report);
        QVERIFY(pages.size() > 10);
        const int total = static_cast<int>(pages.size());
        for (int n = 0; n < total; ++n) {
            const auto& items = pages[static_cast<std::size_t>(n)].items;
            QCOMPARE(items.back().text, QString("Лист %1 из %2").arg(n + 1).arg(total));
            QCOMPARE(items.back().box.left(), 556.0);
            // Every page starts with the column heads, after the title on the first.
            const std::size_t head = n == 0 ? 2 : 0;
            QCOMPARE(items[head].text, QString("Название параметра"));
            QCOMPARE(items[head + 1].box.left(), 392.0);
            for (const ReportItem& item : items) QVERIFY(item.box.bottom() <= kReportPageHeight);
        }
        QCOMPARE(pages[0].items[0].text, QString("Вертанум."));
        QCOMPARE(pages[0].items[1].text, QString("КРВ"));
        QCOMPARE(pages[0].items[1].box.left(), 128.0);
        // Every record is printed once, in order.
        std::size_t record = 0;
        for (const auto& page : pages) {
            for (std::size_t i = 0; i + 1 < page.items.size(); ++i) {
                if (page.items[i].point_size == 8 && page.items[i].box.left() == 20.0) {
                    QCOMPARE(page.items[i].text,
                             QString::fromStdString(report.records[record].Caption));
                    QCOMPARE(page.items[i + 1].text,
                             QString::fromStdString(report.records[record].Result));
                    ++record;
                }
            }
        }
        QCOMPARE(record, report.records.size());
        const QStringList fonts{"Arial", "Liberation Sans"};
        QVERIFY2(fonts.contains(ReportFontFamily()), qPrintable(ReportFontFamily()));
    }

    void exportsReadBack() {
        WindowUnderTest w;
        const ReportDocument report = KrvReport(w);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("report.pdf");
        QVERIFY(ExportReportPdf(report, {pdf}));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QCOMPARE(Count(bytes, "/Type /Page\n") + Count(bytes, "/Type /Page\r") +
                     Count(bytes, "/Type /Page>"),
                 static_cast<int>(LayOutReport(report).size()));
        QVERIFY(!QFile::exists(pdf + ".part"));

        // The texts, read back out of the pages: every text whole, in the order of the layout.
        const auto layout = LayOutReport(report);
        const PdfText read(bytes);
        QCOMPARE(read.pages.size(), layout.size());
        for (std::size_t n = 0; n < layout.size(); ++n) {
            QStringList expected;
            for (const ReportItem& item : layout[n].items) {
                if (!item.line && !item.text.isEmpty()) expected << item.text;
            }
            QCOMPARE(read.pages[n], expected);
        }
        const QStringList& last = read.pages.back();
        QVERIFY(last.contains("Время создания отчета:"));
        QVERIFY(last.contains(QString::fromStdString(report.date)));
        QVERIFY(last.contains(QString::fromStdString(report.time)));
        QCOMPARE(last.back(), QString("Лист %1 из %1").arg(layout.size()));
        QCOMPARE(read.pages.front().mid(0, 2), QStringList({"Вертанум.", "КРВ"}));

        const QString text = dir.filePath("report.txt");
        QVERIFY(ExportReportText(report, {text}));
        QFile text_file(text);
        QVERIFY(text_file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(text_file.readAll());
        QVERIFY(content.contains("Код мастера"));
        QVERIFY(content.contains("КРВ"));
        QVERIFY(content.contains(QString::fromStdString(report.records.back().Caption).trimmed()));

        const QString rtf = dir.filePath("report.rtf");
        QVERIFY(ExportReportRtf(report, {rtf}));
        QFile rtf_file(rtf);
        QVERIFY(rtf_file.open(QIODevice::ReadOnly));
        QVERIFY(rtf_file.readAll().startsWith("{\\rtf1"));

        QVERIFY(!ExportReportText(report, {dir.filePath("no/such/folder/report.txt")}));
    }

    // Sizes are points at 96/72 units each: the summary's texts fit the widths the layout gives
    // them, and the longest model caption is printed whole in the title.
    void textsAreNotCut() {
        QVERIFY(ReportTextWidth(kReportCreatedLabel, 10) <= 156);
        QVERIFY(ReportTextWidth("28.12.2025", 10) <= 68);
        QVERIFY(ReportTextWidth("23:59:59", 10) <= 68);
        QVERIFY(ReportTextWidth("Лист 888 из 888", 10) <= 180);

        WindowUnderTest w;
        std::string longest;
        for (int i = 0; i < w->Registry().Count(); ++i) {
            if (w->Registry().At(i)->Caption.size() > longest.size()) {
                longest = w->Registry().At(i)->Caption;
            }
        }
        ReportDocument report;
        report.device_caption = longest;
        report.date = "28.12.2025";
        report.time = "23:59:59";
        report.records = {{"Addr", "Адрес", "1"}};
        const std::vector<ReportPage> pages = LayOutReport(report);
        const ReportItem& title = pages[0].items[1];
        QVERIFY(ReportTextWidth(title.text, title.point_size) <= title.box.width());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("long.pdf");
        QVERIFY(ExportReportPdf(report, {pdf}));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfText read(file.readAll());
        QCOMPARE(read.pages.size(), std::size_t{1});
        QCOMPARE(read.pages[0],
                 QStringList({"Вертанум.", QString::fromStdString(longest), "Название параметра",
                              "Значение", "Адрес", "1", kReportCreatedLabel, "28.12.2025",
                              "23:59:59", kReportClosingLine, "Лист 1 из 1"}));
    }

    // A caption of the full 100 characters is printed whole: wrapped within its column, its
    // record as tall as the lines need, the next record below it; never cut with "…".
    void longCaptionWrapsWithinItsBand_data() {
        QTest::addColumn<QString>("result");
        QTest::newRow("beside a value") << "12345";
        QTest::newRow("a category, across the band") << "";
    }
    void longCaptionWrapsWithinItsBand() {
        QFETCH(QString, result);
        const std::string caption =
            QString(
                "          Задержка включения выхода после постановки раздела на охрану при "
                "наличии неисправности линии связи")
                .left(100)
                .toStdString();
        QCOMPARE(QString::fromStdString(caption).size(), 100);
        ReportDocument report;
        report.device_caption = "КРВ";
        report.date = "28.12.2025";
        report.time = "23:59:59";
        report.records = {{"Long", caption, result.toStdString()}, {"Next", "Следующий", "1"}};
        const ReportPage page = LayOutReport(report)[0];
        const auto at = [&](const QString& text) {
            for (const ReportItem& item : page.items) {
                if (item.text == text) return item;
            }
            return ReportItem{};
        };
        const ReportItem long_caption = at(QString::fromStdString(caption));
        QVERIFY(long_caption.wrap);
        QCOMPARE(long_caption.box.left(), 20.0);
        QVERIFY(long_caption.box.right() <= (result.isEmpty() ? 20.0 + 684 : 392.0));
        if (!result.isEmpty()) {
            QVERIFY(ReportTextWidth(long_caption.text, 8) > long_caption.box.width());
            QVERIFY(long_caption.box.height() > 15.0);
        }
        QVERIFY(ReportWrappedHeight(long_caption.text, long_caption.box.width(), 8) <=
                long_caption.box.height());
        QCOMPARE(at("Следующий").box.top(), long_caption.box.bottom());

        // What the PDF carries, its lines put together, is the whole caption.
        QTemporaryDir dir;
        QVERIFY(ExportReportPdf(report, {dir.filePath("long.pdf")}));
        QFile file(dir.filePath("long.pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfText read(file.readAll());
        const QString printed = read.pages[0].join(' ').simplified();
        QVERIFY2(printed.contains(QString::fromStdString(caption).simplified()),
                 qPrintable(printed));
        QVERIFY(!printed.contains(QChar(0x2026)));
    }

    // Search moves the view to each text it finds, page after page.
    void searchScrollsToEveryMatch() {
        WindowUnderTest w;
        TfrmPreview preview(KrvReport(w));
        preview.resize(860, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const int pages = static_cast<int>(preview.Pages().size());
        QVERIFY(pages > 3);
        QWidget* viewport = preview.findChild<QScrollArea*>("sbxPages")->viewport();
        // The footers, one per page: each found in turn, each brought into view.
        for (int n = 0; n < pages + 1; ++n) {
            QVERIFY(preview.FindNext("Лист "));
            QCOMPARE(preview.FoundPage(), n % pages);
            const QRect found = preview.FoundItemOnScreen();
            QVERIFY2(viewport->rect().contains(found),
                     qPrintable(QString("page %1 at %2,%3 in %4 high")
                                    .arg(n)
                                    .arg(found.x())
                                    .arg(found.y())
                                    .arg(viewport->height())));
        }
        // Back near the top for a text of the first page.
        QVERIFY(preview.FindNext("Код мастера"));
        QCOMPARE(preview.FoundPage(), 0);
        QVERIFY(viewport->rect().contains(preview.FoundItemOnScreen()));
    }

    // An export ends in the extension of the type chosen; the print dialog's file name has one
    // dot before "pdf".
    void exportNamesGetTheirExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        const QString pdf = "Документ PDF (*.pdf)";
        QTest::newRow("none") << "/tmp/отчет" << pdf << "/tmp/отчет.pdf";
        QTest::newRow("already") << "/tmp/отчет.pdf" << pdf << "/tmp/отчет.pdf";
        QTest::newRow("upper case") << "/tmp/отчет.PDF" << pdf << "/tmp/отчет.PDF";
        QTest::newRow("ends in a dot") << "/tmp/отчет." << pdf << "/tmp/отчет.pdf";
        QTest::newRow("another type's") << "/tmp/отчет.txt" << pdf << "/tmp/отчет.txt.pdf";
        QTest::newRow("text") << "/tmp/a"
                              << "Текст (*.txt)"
                              << "/tmp/a.txt";
        QTest::newRow("rtf") << "/tmp/a"
                             << "Документ RTF (*.rtf)"
                             << "/tmp/a.rtf";
        QTest::newRow("prepared") << "/tmp/a"
                                  << "Подготовленный отчет (*.vrp)"
                                  << "/tmp/a.vrp";
        QTest::newRow("all files") << "/tmp/a"
                                   << "Все файлы (*.*)"
                                   << "/tmp/a";
    }
    void exportNamesGetTheirExtension() {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(WithFilterExtension(path, filter), saved);
        QVERIFY(!PrintDocumentName().endsWith('.'));
        QVERIFY(PrintDocumentName().startsWith("Вертанум. Отчет о параметрах"));
    }

    void previewZoomSearchAndPreparedReport() {
        WindowUnderTest w;
        TfrmPreview preview(KrvReport(w));
        QCOMPARE(preview.Zoom(), 1.0);
        preview.SetZoom(1.5);
        QCOMPARE(preview.Zoom(), 1.5);
        preview.SetZoom(100.0);
        QCOMPARE(preview.Zoom(), 4.0);
        preview.SetZoom(1.0);

        QVERIFY(preview.FindNext("пользователь"));
        const int first_page = preview.FoundPage();
        const int first_item = preview.FoundItem();
        QVERIFY(preview.Pages()[static_cast<std::size_t>(first_page)]
                    .items[static_cast<std::size_t>(first_item)]
                    .text.contains("Пользовател"));
        QVERIFY(preview.FindNext("пользователь"));
        QVERIFY(preview.FoundPage() > first_page || preview.FoundItem() > first_item);
        QVERIFY(!preview.FindNext("нет такого текста"));
        QVERIFY(preview.FindNext("Лист 2 из"));
        QCOMPARE(preview.FoundPage(), 1);

        QTemporaryDir dir;
        const QString path = dir.filePath("prepared.vrp");
        QVERIFY(SavePreparedReport(preview.Document(), {path}));
        ReportDocument other;
        other.device_caption = "другой";
        TfrmPreview second(other);
        QVERIFY(second.LoadPrepared(path));
        QCOMPARE(second.Document().records.size(), preview.Document().records.size());
        QCOMPARE(second.Document().records[5].Caption, preview.Document().records[5].Caption);
        QCOMPARE(second.Pages().size(), preview.Pages().size());
        WriteFile(dir.filePath("broken.vrp").toStdString(), "{\"format\":1}");
        QVERIFY(!second.LoadPrepared(dir.filePath("broken.vrp")));
        QCOMPARE(second.Document().records.size(), preview.Document().records.size());
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "report_preview_test.moc"
