// The report's preview on a screen scaled twice (QT_SCALE_FACTOR=2): the pages are drawn at the
// screen's own pixels, so that their letters are as sharp as the rest of the window.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <chrono>

#include "app_test_support.hpp"
#include "report/report_preview.hpp"
#include "report/report_table.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

class PreviewScaleTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void pagesAreDrawnAtTheScreensPixels() {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        WindowUnderTest w;
        w.NewKrv();
        ReportTable table;
        FillReportTable(*w->Editors().At(kKrv)->Rows(), table);
        TfrmPreview preview(MakeReportDocument(table, "КРВ", std::chrono::system_clock::now()));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const auto pages =
            preview.findChild<QScrollArea*>("sbxPages")->widget()->findChildren<QLabel*>();
        QVERIFY(!pages.isEmpty());
        const QPixmap page = pages.first()->pixmap();
        QCOMPARE(page.devicePixelRatio(), 2.0);
        // Twice the pixels, the same size on the screen.
        QCOMPARE(page.size(), (page.deviceIndependentSize() * 2).toSize());
        QVERIFY(page.deviceIndependentSize().width() < 1000);

        // What is found is marked where it stands on the page, at either scale.
        QVERIFY(preview.FindNext("Код мастера"));
        const QRect found = preview.FoundItemOnScreen();
        QVERIFY(!found.isEmpty());
        QVERIFY(preview.findChild<QScrollArea*>("sbxPages")->viewport()->rect().intersects(found));
    }
};

int main(int argc, char* argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    PreviewScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preview_scale_test.moc"
