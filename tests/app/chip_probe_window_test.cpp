// The window's chip check and its SCK setting on the simulated cable.
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.hpp"
#include "environment/sck_setting.hpp"
#include "environment/select_port_dialog.hpp"
#include "hardware/clock.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

class ChipProbeWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    // The setting keeps a phase, and 0 (none) takes the automatic choice back.
    void theSckSettingIsKeptBesideThePort() {
        QTemporaryDir dir;
        const QString file = dir.path() + "/vertanum.conf";
        QVERIFY(!LoadSckPhase(file));
        QVERIFY(StoreSckPhase(file, 1.5));
        QCOMPARE(LoadSckPhase(file).value_or(0.0), 1.5);
        QVERIFY(StoreSckPhase(file, std::nullopt));
        QVERIFY(!LoadSckPhase(file));
    }

    // The check names the chip, says that it fits and at what speed, in one information box;
    // the phase of the setting is the one used.
    void theCheckTellsTheChipAndTheSpeedItAnsweredAt_data() {
        QTest::addColumn<double>("stored_phase");
        QTest::addColumn<QString>("speed");
        QTest::newRow("automatic") << 0.0 << "полупериод SCK 3 мкс";
        QTest::newRow("set to 1.5 µs") << 1.5 << "полупериод SCK 1.5 мкс";
    }
    void theCheckTellsTheChipAndTheSpeedItAnsweredAt() {
        QFETCH(double, stored_phase);
        QFETCH(QString, speed);
        hardware::VirtualClock clock;
        hardware::ScopedClock scoped(clock);
        DesktopSandbox box;
        auto& [dir, messages, dialogs, built_in_only, services, options] = box;
        if (stored_phase > 0.0) QVERIFY(StoreSckPhase(options.settings_file, stored_phase));
        options.answer_port_dialog = [&](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        DesktopWindow window(services, options);
        QCOMPARE(window.devOpen(16, kKrv), 0);
        window.MenuButtonEn();
        QVERIFY(window.Action("mnuProbe")->isEnabled());
        messages.shown.clear();
        window.ProbeChip(kKrv, window.LptPortNumber());
        QCOMPARE(static_cast<int>(messages.shown.size()), 1);
        QCOMPARE(messages.shown[0].icon, MessageIcon::Information);
        const QString text = QString::fromStdString(messages.shown[0].text);
        QVERIFY2(text.contains("Сигнатура: 1E 92 03 — AT90LS4433"), qPrintable(text));
        // The model by its caption, as the window names it everywhere.
        QVERIFY2(text.contains("Модель: «КРВ» (AT90LS4433)"), qPrintable(text));
        QVERIFY2(text.contains("Подходит модели «КРВ»."), qPrintable(text));
        QVERIFY2(text.contains(speed), qPrintable(text));
    }
};

QTEST_MAIN(ChipProbeWindowTest)
#include "chip_probe_window_test.moc"
