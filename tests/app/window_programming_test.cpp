// Programming from the window on the simulated cable: the port dialog first when no port was
// chosen, the run, its one message, the elapsed time, the attention and the end sound.
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cerrno>

#include "about/about_dialog.hpp"
#include "app_test_support.hpp"
#include "environment/select_port_dialog.hpp"
#include "environment/window_programming.hpp"
#include "environment/write_question.hpp"
#include "hardware/clock.hpp"
#include "hardware/ppdev_backend.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_cable.hpp"
#include "report/report_preview.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

// One parallel port, /dev/parport0, that opens but that the system will not let us claim.
class RefusingPpdev : public hardware::PpdevSystem {
  public:
    std::vector<std::string> ListDevices() override { return {"parport0"}; }
    int Open(const std::string&) override { return 7; }
    void Close(int) override {}
    int Ioctl(int, unsigned long request, void*) override {
        return request == PPCLAIM ? -EBUSY : 0;
    }
    std::optional<std::string> ReadText(const std::string&) override { return std::nullopt; }
};

// The monotonic clock as some machines have it: nanoseconds, no processor cycles.
class CyclesClock : public hardware::MonotonicClock {
  public:
    double Calibrate() override { return 2596.14; }
    bool CountsProcessorCycles() const override { return true; }
};

// The simulated cable with a KRV chip, counting how often a run lets go of it.
class LetGoCountingCable : public hardware::SimulatedCable {
  public:
    explicit LetGoCountingCable(int* let_go)
        : SimulatedCable(hardware::MakeSimulatedChip(hardware::ChipType::AT90LS4433)),
          let_go_(let_go) {}
    void LetGo() override { ++*let_go_; }

  private:
    int* let_go_;
};

}  // namespace

class WindowProgrammingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void fullRunOnTheSimulatedCable_data() {
        QTest::addColumn<bool>("answer_ok");
        QTest::newRow("port chosen in the dialog") << true;
        QTest::newRow("dialog cancelled") << false;
    }
    void fullRunOnTheSimulatedCable() {
        QFETCH(bool, answer_ok);
        hardware::VirtualClock clock;
        hardware::ScopedClock scoped(clock);
        QTemporaryDir dir;
        RecordingMessages messages;
        ScriptedDialogs dialogs;
        const std::string built_in_only;
        MainWindowServices services;
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.firmware_folder = &built_in_only;
        DesktopOptions options = SandboxedSimulatorOptions(dir.path());
        // The report of the same document, in the preview.
        int previews = 0;
        options.answer_preview = [&](QDialog& dialog) {
            ++previews;
            auto& preview = static_cast<TfrmPreview&>(dialog);
            QCOMPARE(QString::fromStdString(preview.Document().device_caption), QString("КРВ"));
            QVERIFY(preview.Document().records.size() > 100);
            QVERIFY(!preview.Pages().empty());
        };
        int dialogs_shown = 0;
        options.answer_port_dialog = [&](TfrmSelectPort& dialog) {
            ++dialogs_shown;
            if (!answer_ok) {
                dialog.btnSelectPortCancel()->click();
                return true;
            }
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        DesktopWindow window(services, options);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.Help().Written());
        QCOMPARE(window.LptPortNumber(), -1);
        QCOMPARE(window.devOpen(16, kKrv), 0);
        window.MenuButtonEn();
        QVERIFY(window.Action("mnuStart")->isEnabled());

        // What the status label says while the bar moves: the phase of the run, never blank
        // (the port-free wait hands the label back when it ends).
        // Meanwhile the parameters cannot be edited and the window cannot be closed.
        QSet<QString> statuses_while_running;
        QSet<bool> grid_enabled_while_running;
        QSet<bool> commands_enabled_while_running;
        int closed_while_running = 0;
        QStringList said_while_running;
        QSet<QString> times_while_running;
        QSet<bool> counting_while_running;
        QSet<bool> help_enabled_while_running;
        QPointer<TfrmAbout> about_while_running;
        connect(window.pbrProcess(), &QProgressBar::valueChanged, &window, [&](int value) {
            if (value <= 0) return;
            statuses_while_running.insert(window.lblProcess()->text());
            grid_enabled_while_running.insert(window.insMain()->isEnabled());
            for (const char* name :
                 {"btnStart", "mnuStart", "btnNew", "mnuOpen", "btnLPT", "btnExit", "mnuReport"}) {
                commands_enabled_while_running.insert(window.Action(name)->isEnabled());
            }
            // The manual and the about box stay at hand; the about box opens beside the run.
            for (const char* name : {"btnManual", "mnuManual", "btnAbout", "mnuAbout"}) {
                help_enabled_while_running.insert(window.Action(name)->isEnabled());
            }
            if (value >= 30 && !about_while_running) {
                window.Action("mnuAbout")->trigger();
                about_while_running = window.findChild<TfrmAbout*>();
            }
            if (value >= 50 && closed_while_running == 0) {
                closed_while_running = window.close() ? 1 : -1;
                said_while_running << window.lblHint()->text();
                // Back from the about box to the main window, whose keys wait too.
                QApplication::setActiveWindow(&window);
                QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
                said_while_running << window.lblHint()->text();
            }
            times_while_running.insert(window.StatusPanel(2)->text());
            counting_while_running.insert(window.FrontEnd().Counting());
        });
        // The time of an earlier run is not this one's.
        window.StatusPanel(2)->setText("00:23");
        // Yes to the question before writing, then OK to the outcome; twice.
        messages.answers = {MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Yes,
                            MessageAnswer::Ok};
        window.Action("mnuStart")->trigger();
        QCOMPARE(dialogs_shown, 1);
        QVERIFY(!window.CommandRunning());
        QVERIFY(window.insMain()->isEnabled());
        if (!answer_ok) {
            QVERIFY(messages.shown.empty());
            QCOMPARE(window.LptPortNumber(), -1);
            QCOMPARE(window.StatusPanel(2)->text(), QString("00:23"));  // no run, no time
            return;
        }
        QCOMPARE(grid_enabled_while_running, QSet<bool>{false});
        // The buttons look as they act: disabled while the run turns them away, then back.
        QCOMPARE(commands_enabled_while_running, QSet<bool>{false});
        QCOMPARE(help_enabled_while_running, QSet<bool>{true});
        QVERIFY(about_while_running && about_while_running->isVisible());
        QVERIFY(!about_while_running->isModal());
        about_while_running->close();
        QVERIFY(window.Action("btnStart")->isEnabled());
        QVERIFY(window.Action("btnNew")->isEnabled());
        QCOMPARE(closed_while_running, -1);
        // Why the close and New wait, in the status bar.
        QCOMPARE(said_while_running, QStringList({"Закрыть окно — после программирования.",
                                                  "«Новый» — после программирования."}));
        // The time panel counted this run from zero (it takes well under a minute here).
        QVERIFY(!times_while_running.contains("00:23"));
        for (const QString& shown : times_while_running) {
            QVERIFY2(shown.startsWith("00:"), qPrintable(shown));
        }
        QCOMPARE(counting_while_running, QSet<bool>{true});
        QVERIFY(!window.FrontEnd().Counting());
        QVERIFY(!window.lblHint()->text().contains("после программирования"));
        QVERIFY(window.isVisible());
        QCOMPARE(window.IsOpened(), kKrv);
        QCOMPARE(window.LptPortNumber(), 1);
        QCOMPARE(messages.shown.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(messages.shown[0].text),
                 QString("Записать «КРВ» из нового документа в устройство через тренажёр "
                         "(имитатор кабеля с микросхемой AT90LS4433)?"));
        // The outcome, what the simulated chip now holds, and that nothing real was written.
        QCOMPARE(QString::fromStdString(messages.shown[1].text),
                 QString(hardware::kSuccessMessage) +
                     "\rсостояние: сигнатура 1E 92 03\rсостояние: fuse C2\rсостояние: lock F9"
                     "\rсостояние: память программ совпадает\rсостояние: EEPROM совпадает\r" +
                     kSimulatedRunNote);
        QCOMPARE(window.FrontEnd().sounds, 1);
        QVERIFY(window.FrontEnd().flashes >= 1);
        QVERIFY(
            QRegularExpression("^\\d\\d:\\d\\d$").match(window.StatusPanel(2)->text()).hasMatch());
        QCOMPARE(window.pbrProcess()->value(), 0);
        QCOMPARE(statuses_while_running, (QSet<QString>{"Программирование", "Проверка"}));

        // The stored port is used next time without the port dialog; the question comes again.
        window.Action("btnStart")->trigger();
        QCOMPARE(dialogs_shown, 1);
        QCOMPARE(messages.shown.size(), std::size_t{4});

        QVERIFY(window.insMain()->isEnabled());

        // The report opens every category of the grid first.
        PropertyGrid* grid = window.insMain();
        QModelIndex category;
        for (int row = 0; row < grid->model()->rowCount() && !category.isValid(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (grid->model()->hasChildren(index)) category = index;
        }
        QVERIFY(category.isValid());
        grid->collapse(category);
        QVERIFY(!grid->isExpanded(category));
        QVERIFY(window.Action("mnuReport")->isEnabled());
        window.Action("mnuReport")->trigger();
        QCOMPARE(previews, 1);
        QVERIFY(grid->isExpanded(category));
        window.Action("btnReport")->trigger();
        QCOMPARE(previews, 2);
        QCOMPARE(messages.shown.size(), std::size_t{4});
        messages.answers.push_back(MessageAnswer::No);
        QCOMPARE(window.devClose(), 1);
    }

    // «Прервать» shows only while a run goes and asks first, No by default: No goes on, Yes
    // stops the run at its next instruction, the cable is let go, and the message says what the
    // device holds. Meanwhile the bar has shown the time left.
    void theStopButtonAsksThenEndsTheRunAndSaysWhatTheDeviceHolds() {
        hardware::VirtualClock clock;
        hardware::ScopedClock scoped(clock);
        DesktopSandbox box;
        DesktopOptions options = SandboxedSimulatorOptions(box.dir.path());
        options.simulator = false;
        int let_go = 0;
        LetGoCountingCable* cable = nullptr;
        options.port_backend = [&] {
            auto made = std::make_unique<LetGoCountingCable>(&let_go);
            cable = made.get();
            return made;
        };
        options.answer_port_dialog = [](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        DesktopWindow window(box.services, options);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devOpen(16, kKrv), 0);
        QVERIFY(cable);
        auto* stop = window.findChild<QToolButton*>("btnStopRun");
        QVERIFY(stop);
        QVERIFY(!stop->isVisible());

        QSet<bool> stop_shown_while_running;
        QSet<QString> formats_while_running;
        int pressed = 0;
        int last_value = 0;
        connect(window.pbrProcess(), &QProgressBar::valueChanged, &window, [&](int value) {
            if (value <= 0) return;
            last_value = value;
            stop_shown_while_running.insert(stop->isVisible());
            formats_while_running.insert(window.pbrProcess()->format());
            // A tenth of the time, then a fifth: the first press is answered No, the second Yes.
            if ((pressed == 0 && value >= 100) || (pressed == 1 && value >= 200)) {
                ++pressed;
                stop->click();
            }
        });
        box.messages.answers = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Yes,
                                MessageAnswer::Ok};
        window.Action("btnStart")->trigger();

        QCOMPARE(pressed, 2);
        QCOMPARE(stop_shown_while_running, QSet<bool>{true});
        QVERIFY(!stop->isVisible());
        // The run went on after No and ended soon after Yes.
        QVERIFY(last_value >= 200 && last_value < 250);
        for (const QString& format : formats_while_running) {
            QVERIFY2(QRegularExpression("^%p% · осталось \\d\\d:\\d\\d$").match(format).hasMatch(),
                     qPrintable(format));
        }
        QCOMPARE(window.pbrProcess()->format(), QString("%p%"));
        QCOMPARE(window.pbrProcess()->value(), 0);
        QCOMPARE(box.messages.shown.size(), std::size_t{4});
        for (const int question : {1, 2}) {
            const MessageBox& asked = box.messages.shown[static_cast<std::size_t>(question)];
            QCOMPARE(asked.text, hardware::StopRunQuestion().text);
            QCOMPARE(asked.buttons, MessageButtons::YesNo);
            QCOMPARE(asked.default_answer, MessageAnswer::No);
        }
        const QString said = QString::fromStdString(box.messages.shown[3].text);
        QVERIFY2(said.startsWith(QString(hardware::kStoppedMessage) +
                                 "\rМикросхема стерта, программа записана не полностью"),
                 qPrintable(said));
        QCOMPARE(let_go, 1);
        QVERIFY(!cable->Chip()->ProgrammingEnabled());
        QVERIFY(window.insMain()->isEnabled());
        QVERIFY(!window.CommandRunning());
        QVERIFY(!hardware::RunStopRequested());
        box.messages.answers = {MessageAnswer::No};
        window.devClose();
    }

    // A port the system will not let us claim is not blamed on the cable: the run ends at once
    // with the port's own reason, the one the port dialog shows.
    void aPortThatCannotBeClaimedEndsTheRunWithItsReason() {
        hardware::VirtualClock clock;
        hardware::ScopedClock scoped(clock);
        DesktopSandbox box;
        DesktopOptions options = SandboxedSimulatorOptions(box.dir.path());
        options.simulator = false;
        options.port_backend = [] {
            return std::make_unique<hardware::PpdevBackend>(std::make_unique<RefusingPpdev>());
        };
        options.answer_port_dialog = [](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        DesktopWindow window(box.services, options);
        window.show();
        QCOMPARE(window.devOpen(16, kKrv), 0);
        QVERIFY(window.Action("btnStart")->isEnabled());
        box.messages.answers = {MessageAnswer::Yes};
        window.Action("btnStart")->trigger();
        QCOMPARE(box.messages.shown.size(), std::size_t{2});
        QCOMPARE(
            box.messages.shown[1].text,
            std::string("Порт /dev/parport0 не удалось занять: порт занят другой программой."));
        QCOMPARE(box.messages.shown[1].buttons, MessageButtons::Cancel);
        QCOMPARE(clock.ElapsedMicroseconds(), 0.0);
        QCOMPARE(window.StatusPanel(2)->text(), QString("00:00"));
        box.messages.answers = {MessageAnswer::No};
        window.devClose();
    }

    // The processor-clock panel shows a processor's clock or nothing: the nanoseconds of the
    // monotonic clock are not one.
    void processorClockPanel_data() {
        QTest::addColumn<bool>("counts_cycles");
        QTest::addColumn<QString>("shown");
        QTest::newRow("time-stamp counter") << true << ProcessorClockText(2596.14);
        QTest::newRow("monotonic clock only") << false << QString("xxx МГц");
    }
    void processorClockPanel() {
        QFETCH(bool, counts_cycles);
        QFETCH(QString, shown);
        hardware::MonotonicClock monotonic;
        CyclesClock cycles;
        DesktopSandbox box;
        DesktopOptions options = SandboxedSimulatorOptions(box.dir.path());
        options.measure_clock = true;
        options.processor_clock =
            counts_cycles ? static_cast<hardware::Clock*>(&cycles) : &monotonic;
        DesktopWindow window(box.services, options);
        QTest::qWait(100);
        QTRY_COMPARE(window.StatusPanel(3)->text(), shown);
    }
};

QTEST_MAIN(WindowProgrammingTest)
#include "window_programming_test.moc"
