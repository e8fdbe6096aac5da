// Программирование → «Серия…» on the simulated cable: devices one after another, each with its
// own address, the list that fills, the stops.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app_test_support.hpp"
#include "environment/select_port_dialog.hpp"
#include "environment/window_programming.hpp"
#include "framework/device_registry.hpp"
#include "hardware/clock.hpp"
#include "hardware/device_series.hpp"
#include "hardware/simulated_cable.hpp"
#include "journal/programming_journal.hpp"
#include "series/series_dialog.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;
using namespace vertanum::hardware;

namespace {

const int kDorimen = PositionOf("DORIMEN");
constexpr std::uint32_t kFaulty = 5;

// The port layer: one simulated cable that hands over 16 ATmega8 devices, the fifth with a
// program-memory bit against the Dorimen image.
std::unique_ptr<PortBackend> SeriesCable() {
    RecordingMessages messages;
    resources::ResourceStore resources("");
    DeviceRegistry registry(DeviceContext{&messages, &resources});
    registry.BuildDeviceRegistry();
    TDevices& model = *registry.At(kDorimen);
    model.LoadFactoryImage();
    const std::uint8_t first = model.FirmwareImage.at(0);
    SeriesPresentation presentation;
    presentation.devices = 16;
    presentation.faulty = kFaulty;
    presentation.faulty_faults.stuck_bits.push_back({ChipMemory::Flash, 0, 0, (first & 1u) == 0});
    auto cable = std::make_unique<SimulatedCable>();
    cable->PresentSeries(
        std::make_unique<SimulatedSeries>(ChipType::ATmega8, ChipFaults{}, presentation));
    return cable;
}

SimulatedSeries* BoundSeries() {
    auto* cable = dynamic_cast<SimulatedCable*>(BoundPortBackend());
    return cable ? cable->Series() : nullptr;
}

void ChooseAddresses(SeriesDialog& dialog, int from, int to) {
    const int row = dialog.cmbSeriesRow()->findData("Addr");
    QVERIFY(row >= 0);
    dialog.cmbSeriesRow()->setCurrentIndex(row);
    dialog.edtSeriesFrom()->setValue(from);
    dialog.edtSeriesTo()->setValue(to);
}

}  // namespace

class SeriesWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void sixteenDevicesEachGetTheirOwnAddressAndTheFaultyOneIsSkipped() {
        VirtualClock clock;
        ScopedClock scoped(clock);
        DesktopSandbox box;
        DesktopOptions options = SandboxedSimulatorOptions(box.dir.path());
        options.simulator = false;
        options.port_backend = SeriesCable;
        options.answer_port_dialog = [](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        QStringList read_back;
        int shown = 0;
        DesktopWindow* window_seen = nullptr;
        const auto run_series = [&](SeriesDialog& dialog) {
            ++shown;
            // Only rows that take numbers are offered.
            QVERIFY(dialog.cmbSeriesRow()->findData("Addr") >= 0);
            QCOMPARE(dialog.cmbSeriesRow()->findData("Type_sl1"), -1);
            QVERIFY(!dialog.btnSeriesStop()->isEnabled());
            ChooseAddresses(dialog, 1, 16);
            dialog.chkSeriesSkip()->setChecked(true);
            QList<bool> closable_while_running;
            dialog.after_device = [&](SeriesDialog& d) {
                closable_while_running.append(d.btnSeriesClose()->isEnabled());
            };
            dialog.btnSeriesStart()->click();
            QVERIFY(!dialog.Running());
            QCOMPARE(closable_while_running, QList<bool>(16, false));
            QCOMPARE(dialog.lstSeriesDevices()->count(), 16);
            QCOMPARE(dialog.RecordsSeen(), 16);
            for (int i = 0; i < 16; ++i) {
                const QString line = dialog.lstSeriesDevices()->item(i)->text();
                const QString head = QString("Устройство %1 из 16 (Addr=%1): ").arg(i + 1);
                QVERIFY2(line.startsWith(head + (i + 1 == kFaulty ? "отказ" : "записано")),
                         qPrintable(line));
            }
            QVERIFY(
                dialog.lstSeriesDevices()->item(kFaulty - 1)->text().contains("Ошибка записи."));
            QCOMPARE(dialog.lblSeriesSummary()->text(),
                     QString("Серия завершена: записано 15 из 16, отказов 1."));
            // What each device holds, read from its chip.
            SimulatedSeries* series = BoundSeries();
            QVERIFY(series != nullptr);
            for (const auto& chip : series->Devices()) {
                read_back.append(QString::fromStdString(
                    SeriesValueInChip(*window_seen->Editors().At(kDorimen),
                                      *window_seen->Registry().At(kDorimen), *chip, "Addr")));
            }
            dialog.btnSeriesClose()->click();
        };
        options.answer_series_dialog = [&](SeriesDialog& dialog) {
            run_series(dialog);
            return true;
        };
        DesktopWindow window(box.services, options);
        window_seen = &window;
        const auto journal_entries = [] {
            std::string error;
            const auto entries =
                journal::ProgrammingJournal(journal::ProgrammingJournal::DefaultPath())
                    .Read({}, &error);
            return entries ? *entries : std::vector<journal::JournalEntry>{};
        };
        const std::size_t kept_before = journal_entries().size();
        const QString document = box.dir.filePath("site.qcf");
        QCOMPARE(window.devOpen(16, kDorimen), 0);
        // The document as if it had been saved there: the journal names it.
        window.Registry().At(kDorimen)->FileName = document.toStdString();
        const QString address_before =
            QString::fromStdString(window.Editors().At(kDorimen)->Rows()->Find("Addr")->Value());
        window.MenuButtonEn();
        QVERIFY(window.Action("mnuSeries")->isEnabled());
        window.Action("mnuSeries")->trigger();
        QCOMPARE(shown, 1);
        QCOMPARE(read_back.size(), 16);
        for (int i = 0; i < 16; ++i) {
            if (i + 1 != static_cast<int>(kFaulty)) QCOMPARE(read_back[i], QString::number(i + 1));
        }
        // Each run went through the window's own front end: one end sound per device written,
        // and every device kept in the journal under the document.
        QCOMPARE(window.FrontEnd().sounds, 15);
        const auto kept = journal_entries();
        QCOMPARE(kept.size(), kept_before + 16);
        for (std::size_t i = kept_before; i < kept.size(); ++i) {
            QCOMPARE(QString::fromStdString(kept[i].document_path), document);
            QCOMPARE(QString::fromStdString(kept[i].result),
                     QString(i - kept_before + 1 == kFaulty ? "failure" : "success"));
        }
        QCOMPARE(
            QString::fromStdString(window.Editors().At(kDorimen)->Rows()->Find("Addr")->Value()),
            address_before);
        QVERIFY(box.messages.shown.empty());
        box.messages.answers = {MessageAnswer::No};
        window.devClose();
    }

    // In training mode the simulated cable hands over as many devices as the series has; Stop
    // ends it once the device on the cable is done, and the dialog can be closed again.
    void stopEndsTheSeriesAfterTheDeviceOnTheCable() {
        VirtualClock clock;
        ScopedClock scoped(clock);
        DesktopSandbox box;
        DesktopOptions options = SandboxedSimulatorOptions(box.dir.path());
        options.answer_port_dialog = [](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        options.answer_series_dialog = [&](SeriesDialog& dialog) {
            ChooseAddresses(dialog, 3, 12);
            // Pressed while the series waits for the second device to be taken off: the window
            // takes the click between two looks at the socket.
            dialog.after_device = [](SeriesDialog& d) {
                if (d.lstSeriesDevices()->count() == 2) {
                    QTimer::singleShot(0, d.btnSeriesStop(), &QPushButton::click);
                }
            };
            dialog.btnSeriesStart()->click();
            [&] {
                QCOMPARE(dialog.lstSeriesDevices()->count(), 2);
                QVERIFY(dialog.lstSeriesDevices()->item(1)->text().startsWith(
                    "Устройство 2 из 10 (Addr=4): записано"));
                QCOMPARE(dialog.lblSeriesSummary()->text(),
                         QString("Серия остановлена: записано 2 из 10."));
                QVERIFY(dialog.btnSeriesClose()->isEnabled());
                QVERIFY(dialog.btnSeriesStart()->isEnabled());
                QVERIFY(!dialog.btnSeriesStop()->isEnabled());
            }();
            return true;
        };
        DesktopWindow window(box.services, options);
        QCOMPARE(window.devOpen(16, kDorimen), 0);
        window.MenuButtonEn();
        window.Action("mnuSeries")->trigger();
        QCOMPARE(window.FrontEnd().sounds, 2);
        box.messages.answers = {MessageAnswer::No};
        window.devClose();
    }
};

QTEST_MAIN(SeriesWindowTest)
#include "series_window_test.moc"
