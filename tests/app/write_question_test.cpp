// Start never writes a device by reflex: one question names the model, the document and the
// cable, its default is No, and the warning about the stand-in firmware is part of it.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app_test_support.hpp"
#include "environment/select_port_dialog.hpp"
#include "environment/window_programming.hpp"
#include "environment/write_question.hpp"
#include "hardware/clock.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/spi.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

// A window on a real-looking cable with no chip (or on the simulated one), shown and active so
// that its keys reach it.
struct Desk : DesktopSandbox {
    explicit Desk(bool simulator) {
        options.simulator = simulator;
        if (!simulator) {
            options.port_backend = [this] {
                return std::make_unique<LoopBackCables>(1, &clock_writes);
            };
        }
        options.answer_port_dialog = [](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        window = std::make_unique<DesktopWindow>(services, options);
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
        hardware::SetPortFreeWaitDone(true);
    }
    ~Desk() {
        if (window->IsOpened() >= 0) window->Registry().At(window->IsOpened())->Modified = false;
    }

    hardware::VirtualClock clock;
    hardware::ScopedClock scoped{clock};
    int clock_writes = 0;
    std::unique_ptr<DesktopWindow> window;
};

}  // namespace

class WriteQuestionTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void theQuestionNamesWhatGoesWhere_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("stand_in");
        QTest::addColumn<QString>("question");
        QTest::newRow("a file") << "/home/me/site.qcf" << false
                                << "Записать «КРВ» из site.qcf в устройство через USB FT232R "
                                   "A1B2?";
        QTest::newRow("a new document")
            << "" << false
            << "Записать «КРВ» из нового документа в устройство через USB FT232R A1B2?";
        QTest::newRow("the stand-in firmware")
            << "/home/me/site.qcf" << true
            << "\r\rЗаписать «КРВ» из site.qcf в устройство через USB FT232R A1B2?";
    }
    void theQuestionNamesWhatGoesWhere() {
        QFETCH(QString, file);
        QFETCH(bool, stand_in);
        QFETCH(QString, question);
        RecordingMessages quiet;
        resources::ResourceStore resources("");
        DeviceRegistry registry(DeviceContext{&quiet, &resources});
        registry.BuildDeviceRegistry();
        TDevices& krv = *registry.At(kKrv);
        if (!file.isEmpty()) krv.FileName = file.toStdString();
        const MessageBox box = WriteQuestion(krv, "USB FT232R A1B2", stand_in);
        QCOMPARE(box.buttons, MessageButtons::YesNo);
        QCOMPARE(box.default_answer, MessageAnswer::No);
        const QString text = QString::fromStdString(box.text);
        if (!stand_in) {
            QCOMPARE(text, question);
            return;
        }
        // The stand-in warning first, without a question of its own; then the one question.
        QVERIFY(text.endsWith(question));
        QVERIFY(text.contains("программа-заглушка"));
        QCOMPARE(text.count('?'), 1);
        QCOMPARE(box.icon, MessageIcon::Warning);
    }

    // On a real cable with the stand-in firmware: one question; No, its default, sends nothing
    // to the device; Yes runs without asking about the stand-in again.
    void oneQuestionAndNoWritesNothing() {
        Desk desk(false);
        DesktopWindow& window = *desk.window;
        QCOMPARE(window.devOpen(16, kKrv), 0);
        window.MenuButtonEn();
        QVERIFY(window.Action("mnuStart")->isEnabled());
        window.StatusPanel(2)->setText("00:23");

        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(desk.messages.shown.size(), std::size_t{1});
        const MessageBox& asked = desk.messages.shown[0];
        QCOMPARE(asked.default_answer, MessageAnswer::No);
        const QString text = QString::fromStdString(asked.text);
        QVERIFY2(text.contains("«КРВ» из нового документа в устройство через Порт 0378H?"),
                 qPrintable(text));
        QVERIFY(text.contains("программа-заглушка"));
        QCOMPARE(desk.clock_writes, 0);
        QCOMPARE(desk.clock.ElapsedMicroseconds(), 0.0);
        QCOMPARE(window.StatusPanel(2)->text(), QString("00:23"));

        desk.messages.answers = {MessageAnswer::Yes};
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(desk.clock_writes > 0);
        // The question, then the run's outcome (no chip answers here): nothing in between.
        QCOMPARE(desk.messages.shown.size(), std::size_t{3});
        QVERIFY(QString::fromStdString(desk.messages.shown[2].text)
                    .startsWith(hardware::kNoAnswerMessage));
        QVERIFY(!QString::fromStdString(desk.messages.shown[2].text).contains("тренажёр"));
    }

    // In training mode too the question comes first; the run says it was simulated.
    void theTrainingModeAsksAndSaysSo() {
        Desk desk(true);
        DesktopWindow& window = *desk.window;
        QCOMPARE(window.windowTitle(), QString("Вертанум — тренажёр"));
        QVERIFY(window.lblSimulator() && window.lblSimulator()->isVisible());
        QCOMPARE(window.devOpen(16, kKrv), 0);
        QCOMPARE(window.windowTitle(), QString("Вертанум — тренажёр. КРВ. "));
        window.Action("mnuStart")->trigger();
        QCOMPARE(desk.messages.shown.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(desk.messages.shown[0].text).contains("тренажёр"));
        QCOMPARE(desk.clock.ElapsedMicroseconds(), 0.0);
        QCOMPARE(window.FrontEnd().sounds, 0);
    }
};

QTEST_MAIN(WriteQuestionTest)
#include "write_question_test.moc"
