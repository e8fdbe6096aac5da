// The cable test of the port dialog: the chosen port tried, its findings shown below.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.hpp"
#include "environment/port_settings.hpp"
#include "environment/select_port_dialog.hpp"
#include "hardware/simulated_cable.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::hardware;

class PortDialogCableTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { testing::QuietOffscreenWarnings(); }

    void theVerdictOfTheChosenPortIsShown_data() {
        QTest::addColumn<bool>("loop_back");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("sound cable") << true << "Итог: кабель исправен.";
        QTest::newRow("no loop-back") << false << "Итог: кабель неисправен.";
    }
    void theVerdictOfTheChosenPortIsShown() {
        QFETCH(bool, loop_back);
        QFETCH(QString, verdict);
        CableOptions options;
        options.loop_back = loop_back;
        SimulationSession bench(ChipType::ATmega8, {}, options);
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        int lpt = 1;
        TfrmSelectPort dialog(lpt, settings);
        QVERIFY(!dialog.CableTestResult()->isVisible());
        QVERIFY(dialog.btnCableTest()->isEnabled());
        const int height = dialog.height();
        QTest::mouseClick(dialog.btnCableTest(), Qt::LeftButton);
        QVERIFY(dialog.CableTestResult()->isVisibleTo(&dialog));
        const QString text = dialog.CableTestResult()->text();
        QVERIFY2(text.contains("Кабель: Порт 0378H"), qPrintable(text));
        QVERIFY2(text.contains(verdict), qPrintable(text));
        QVERIFY(dialog.height() > height);
        QCOMPARE(lpt, 1);  // testing chooses nothing
    }
};

QTEST_MAIN(PortDialogCableTest)
#include "port_dialog_cable_test.moc"
