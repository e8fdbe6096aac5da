// The SCK setting: a decimal in either notation, refused when it is not a number, and in sight
// in the status bar for as long as it is not the automatic choice.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app_test_support.hpp"
#include "environment/sck_setting.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

class SckSettingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void typedPhases_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("phase");  // 0: the automatic choice
        QTest::newRow("comma") << "0,5" << true << 0.5;
        QTest::newRow("dot, never 5 µs") << "0.5" << true << 0.5;
        QTest::newRow("whole number") << "2" << true << 2.0;
        QTest::newRow("spaces around") << " 1,25 " << true << 1.25;
        QTest::newRow("no leading zero") << ",5" << true << 0.5;
        QTest::newRow("empty: automatic") << "" << true << 0.0;
        QTest::newRow("zero: automatic") << "0" << true << 0.0;
        QTest::newRow("the longest") << "10000" << true << 10000.0;
        QTest::newRow("too long") << "10000,5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("two marks") << "0,5.1" << false << 0.0;
        QTest::newRow("negative") << "-1" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("unit typed too") << "0,5 мкс" << false << 0.0;
    }
    void typedPhases() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, phase);
        const SckInput input = ParseSckInput(typed);
        QCOMPARE(input.valid, valid);
        QCOMPARE(input.refusal.empty(), valid);
        QCOMPARE(input.phase.value_or(0.0), phase);
    }

    void phasesAreWrittenTheRussianWay() {
        QCOMPARE(SckPhaseText(0.5), QString("0,5"));
        QCOMPARE(SckPhaseText(2.0), QString("2"));
        QCOMPARE(SckPhaseText(10000.0), QString("10000"));
    }

    // OK with what is not a number says why and keeps the dialog open; the stored setting stays.
    void theDialogRefusesWhatIsNotANumber() {
        QTemporaryDir dir;
        const QString file = dir.filePath("vertanum.conf");
        QVERIFY(StoreSckPhase(file, 3.0));
        RecordingMessages messages;
        QString shown_first;
        bool accepted = AskSckPhase(nullptr, file, messages, [&](SckDialog& dialog) {
            shown_first = dialog.edtSck()->text();
            dialog.edtSck()->setText("0.5.");
            dialog.btnOk()->click();
            if (dialog.result() == QDialog::Accepted) return true;
            dialog.edtSck()->setText("0.5");
            dialog.btnOk()->click();
            return true;
        });
        QVERIFY(accepted);
        QCOMPARE(shown_first, QString("3"));
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(messages.shown[0].text).contains("не число"));
        QCOMPARE(LoadSckPhase(file), std::optional<double>(0.5));

        // «По умолчанию» empties the field: the automatic choice.
        accepted = AskSckPhase(nullptr, file, messages, [](SckDialog& dialog) {
            dialog.btnDefault()->click();
            dialog.btnOk()->click();
            return true;
        });
        QVERIFY(accepted);
        QCOMPARE(LoadSckPhase(file), std::nullopt);
    }

    // A phase set by hand shows in the status bar with «По умолчанию» beside it, which returns
    // to the automatic choice.
    void aPhaseSetByHandStaysInSight() {
        DesktopSandbox box;
        auto& [dir, messages, dialogs, built_in_only, services, options] = box;
        options.answer_sck_dialog = [](SckDialog& dialog) {
            dialog.edtSck()->setText("0.5");
            dialog.btnOk()->click();
            return true;
        };
        DesktopWindow window(services, options);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.lblSck()->isVisible());
        QVERIFY(!window.btnSckDefault()->isVisible());

        window.OnClickMainMenuEvent(window.Action("mnuSck"));
        QCOMPARE(LoadSckPhase(options.settings_file), std::optional<double>(0.5));
        QVERIFY(window.lblSck()->isVisible());
        QCOMPARE(window.lblSck()->text(), QString("SCK 0,5 мкс"));
        QVERIFY(window.btnSckDefault()->isVisible());

        window.btnSckDefault()->click();
        QCOMPARE(LoadSckPhase(options.settings_file), std::nullopt);
        QVERIFY(!window.lblSck()->isVisible());
        QVERIFY(!window.btnSckDefault()->isVisible());

        // Stored from an earlier start: in sight at once.
        QVERIFY(StoreSckPhase(options.settings_file, 4.0));
        DesktopWindow again(services, options);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.lblSck()->isVisible());
        QCOMPARE(again.lblSck()->text(), QString("SCK 4 мкс"));
        QVERIFY(messages.shown.empty());
    }
};

QTEST_MAIN(SckSettingTest)
#include "sck_setting_test.moc"
