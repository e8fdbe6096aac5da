// The port dialog, the stored port number and the rule for when programming asks for the port.
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <cerrno>

#include "app_test_support.hpp"
#include "environment/port_choice.hpp"
#include "environment/port_settings.hpp"
#include "environment/select_port_dialog.hpp"
#include "hardware/ftdi_backend.hpp"
#include "hardware/ppdev_backend.hpp"
#include "hardware/simulated_cable.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::hardware;

namespace {

struct Bench {
    explicit Bench(std::int16_t ports) {
        CableOptions options;
        options.port_count = ports;
        binding.emplace(MakeSimulatedCable(ChipType::AT90LS4433, {}, options));
        OpenTVicPort();
    }
    std::optional<ScopedPortLibrary> binding;
};

// A machine without parallel ports, as ppdev sees it.
class NoParports : public PpdevSystem {
  public:
    std::vector<std::string> ListDevices() override { return {"tty0", "null"}; }
    int Open(const std::string&) override { return -ENOENT; }
    void Close(int) override {}
    int Ioctl(int, unsigned long, void*) override { return -ENOTTY; }
    std::optional<std::string> ReadText(const std::string&) override { return std::nullopt; }
};

// USB cables that the test plugs in and out.
class PluggedUsb : public FtdiLibrary {
  public:
    explicit PluggedUsb(std::vector<FtdiDeviceInfo>& devices) : devices_(devices) {}
    std::string Unavailable() const override { return {}; }
    std::vector<FtdiDeviceInfo> List(std::vector<std::string>&) override { return devices_; }
    int Open(const FtdiDeviceInfo&) override { return 0; }
    FtdiChip Chip() const override { return FtdiChip::Ft232r; }
    int SetBitmode(std::uint8_t, std::uint8_t) override { return 0; }
    int SetBaudrate(int) override { return 0; }
    int SetLatencyTimer(std::uint8_t) override { return 0; }
    int Purge() override { return 0; }
    void Close() override {}
    int Transfer(std::span<const std::uint8_t>, std::span<std::uint8_t>) override { return 0; }
    std::string LastError() const override { return {}; }

  private:
    std::vector<FtdiDeviceInfo>& devices_;
};

// The ports the dialog offers, in its order.
QStringList ItemsOf(TfrmSelectPort& dialog) {
    QStringList items;
    for (int i = 0; i < dialog.edtSelectPort()->count(); ++i) {
        items << dialog.edtSelectPort()->itemText(i);
    }
    return items;
}

// A label's text as read: without the marks that keep paths on one line.
QString Readable(QString text) {
    return text.remove(QChar(0x2060)).replace(QChar::Nbsp, ' ');
}

// The lines of `text` wrapped at words into `width` pixels, as read.
QStringList LinesOf(QString text, const QFont& font, int width) {
    text.replace('\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << Readable(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

}  // namespace

class PortDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { testing::QuietOffscreenWarnings(); }

    void itemsInPortOrder() {
        Bench bench(3);
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        int lpt = -1;
        TfrmSelectPort dialog(lpt, settings);
        QCOMPARE(ItemsOf(dialog), (QStringList{"Порт 0378H", "Порт 0278H", "Порт 03BCH"}));
        QCOMPARE(PortItemText(0xabc), QString("Порт 0ABCH"));
    }

    void preselectionAndOk_data() {
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("choose");
        QTest::addColumn<int>("after");
        QTest::newRow("second of two, kept") << 2 << 2 << 1 << -2 << 2;
        QTest::newRow("none stored, first chosen") << 2 << -1 << -1 << 0 << 1;
        QTest::newRow("stored above the count") << 1 << 2 << -1 << 0 << 1;
        QTest::newRow("no port: OK stores 0") << 0 << -1 << -1 << -2 << 0;
    }
    void preselectionAndOk() {
        QFETCH(int, ports);
        QFETCH(int, stored);
        QFETCH(int, selected);
        QFETCH(int, choose);
        QFETCH(int, after);
        Bench bench(static_cast<std::int16_t>(ports));
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        int lpt = stored;
        TfrmSelectPort dialog(lpt, settings);
        QCOMPARE(dialog.windowTitle(), QString("Выберите порт подключения"));
        QCOMPARE(dialog.edtSelectPort()->count(), ports);
        QCOMPARE(dialog.edtSelectPort()->currentIndex(), selected);
        if (choose > -2) dialog.edtSelectPort()->setCurrentIndex(choose);
        dialog.btnSelectPortOk()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(lpt, after);
        QCOMPARE(settings.LoadLptPort(), after);
        // The value lands under the key and name the program has always used.
        const QSettings raw(dir.filePath("vertanum.conf"), QSettings::IniFormat);
        QCOMPARE(raw.value("SoftWare/Moravex/Quillbyte/LptPort").toInt(), after);
    }

    void cancelChangesNothing() {
        Bench bench(2);
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        QVERIFY(settings.StoreLptPort(1));
        int lpt = 1;
        TfrmSelectPort dialog(lpt, settings);
        dialog.edtSelectPort()->setCurrentIndex(1);
        dialog.btnSelectPortCancel()->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(lpt, 1);
        QCOMPARE(settings.LoadLptPort(), 1);
    }

    // The chosen cable is stored by its key too and found again wherever it stands now; a cable
    // that is not plugged in makes programming ask again.
    void theChosenCableIsKnownAgainInAnotherOrder() {
        std::vector<FtdiDeviceInfo> devices = {{kFt232rProduct, "A1", ""},
                                               {kFt232hProduct, "B2", ""}};
        ScopedPortLibrary binding(
            std::make_unique<FtdiBackend>(CableFile{}, std::make_unique<PluggedUsb>(devices)));
        OpenTVicPort();
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        int lpt = -1;
        {
            TfrmSelectPort dialog(lpt, settings);
            QCOMPARE(ItemsOf(dialog), (QStringList{"USB FT232R A1", "USB FT232H B2"}));
            dialog.edtSelectPort()->setCurrentIndex(1);
            dialog.btnSelectPortOk()->click();
        }
        QCOMPARE(lpt, 2);
        QCOMPARE(settings.LoadPortKey(), QString("ftdi:B2"));
        devices.erase(devices.begin());
        QCOMPARE(CurrentPortNumber(settings.LoadPortKey(), lpt), 1);
        {
            TfrmSelectPort dialog(lpt, settings);
            QCOMPARE(dialog.edtSelectPort()->currentIndex(), 0);
            dialog.btnSelectPortCancel()->click();
            QCOMPARE(lpt, 2);
        }
        devices = {{kFt232rProduct, "A1", ""}};
        QCOMPARE(CurrentPortNumber(settings.LoadPortKey(), lpt), -1);
        QVERIFY(
            PortDialogComesFirst(CurrentPortNumber(settings.LoadPortKey(), lpt), GetLPTNumPorts()));
        // Settings from before there were keys keep their number.
        QCOMPARE(CurrentPortNumber(QString(), 2), 2);
        QCOMPARE(settings.CableFile(), dir.filePath("cables.conf"));
    }

    void storedValueWhenMissingOrBroken() {
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        QCOMPARE(settings.LoadLptPort(), -1);
        QSettings(dir.filePath("vertanum.conf"), QSettings::IniFormat)
            .setValue("SoftWare/Moravex/Quillbyte/LptPort", "abc");
        QCOMPARE(settings.LoadLptPort(), -1);
    }

    // With no cable to list, the dialog says how to connect each kind of cable and how to do
    // without one, whatever the port layer had to say about its search (ppdev always has); the
    // text stands between the list and the buttons.
    void noCableSaysHowToConnectEachKind_data() {
        QTest::addColumn<bool>("ppdev");
        QTest::newRow("simulated cable without ports") << false;
        QTest::newRow("ppdev finding no /dev/parport") << true;
    }
    void noCableSaysHowToConnectEachKind() {
        QFETCH(bool, ppdev);
        std::optional<Bench> bench;
        std::optional<ScopedPortLibrary> binding;
        if (ppdev) {
            binding.emplace(std::make_unique<PpdevBackend>(std::make_unique<NoParports>()));
            OpenTVicPort();
        } else {
            bench.emplace(0);
        }
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        int lpt = -1;
        TfrmSelectPort dialog(lpt, settings);
        QCOMPARE(dialog.edtSelectPort()->count(), 0);
        const QString text = Readable(dialog.Problems()->text());
        for (const char* part :
             {"параллельному порту", "/dev/parport*", "группе lp", "USB (FTDI FT232R или FT232H)",
              "libftdi1", "GPIO", "/dev/gpiochip*", "cables.conf", "vertanum --simulator"}) {
            QVERIFY2(text.contains(part), part);
        }
        QCOMPARE(text.contains("modprobe ppdev"), ppdev);
        QVERIFY(!dialog.Problems()->isHidden());
        const QRect note = dialog.Problems()->geometry();
        QVERIFY(note.top() > dialog.edtSelectPort()->geometry().bottom());
        QVERIFY(note.bottom() < dialog.btnSelectPortOk()->geometry().top());
        QVERIFY(dialog.rect().contains(dialog.btnSelectPortCancel()->geometry()));
        QVERIFY(note.height() >= dialog.Problems()->heightForWidth(note.width()));
    }

    // However narrow the text is laid out, a path or a command never breaks inside.
    void pathsStayWholeInWrappedText() {
        const QString laid = KeepPathsWhole(QString(kNoCableHowTo) +
                                            "\nПараллельные порты не найдены (/dev/parport*): "
                                            "загружен ли модуль ppdev (/proc/sys/dev/parport)?");
        QCOMPARE(Readable(laid), Readable(QString(kNoCableHowTo) +
                                          "\nПараллельные порты не найдены (/dev/parport*): "
                                          "загружен ли модуль ppdev (/proc/sys/dev/parport)?"));
        const QFont font = QApplication::font();
        for (int width = 120; width <= 600; width += 3) {
            const QStringList lines = LinesOf(laid, font, width);
            for (const char* whole : {"/dev/parport*", "/dev/gpiochip*", "vertanum --simulator",
                                      "/proc/sys/dev/parport"}) {
                bool found = false;
                for (const QString& line : lines) found = found || line.contains(whole);
                QVERIFY2(found, qPrintable(QString("%1 at %2").arg(whole).arg(width)));
            }
        }
    }

    // Training mode: the dialog names the simulated cable, its chip and the open model; OK uses
    // it for this run and never stores it as the real port.
    void simulatorIsShownAndNeverStored() {
        QTemporaryDir dir;
        PortSettings stored(dir.filePath("vertanum.conf"));
        QVERIFY(stored.StoreLptPort(2));
        QVERIFY(stored.StorePortKey("ftdi:A1"));
        RecordingMessages messages;
        testing::ScriptedDialogs dialogs;
        const std::string built_in_only;
        MainWindowServices services;
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.firmware_folder = &built_in_only;
        DesktopOptions options = SandboxedSimulatorOptions(dir.path());
        QStringList texts;
        QStringList chosen;
        options.answer_port_dialog = [&](TfrmSelectPort& dialog) {
            texts << Readable(dialog.Problems()->isHidden() ? QString()
                                                            : dialog.Problems()->text());
            chosen << dialog.edtSelectPort()->currentText();
            dialog.btnSelectPortOk()->click();
            return true;
        };
        DesktopWindow window(services, options);
        window.LPTSetting();
        QCOMPARE(window.devOpen(16, testing::kKrv), 0);
        window.LPTSetting();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains("имитатор кабеля") && texts[0].contains("когда будет открыт"),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].contains("vertanum --simulator") && texts[1].contains("AT90LS4433") &&
                     texts[1].contains("«КРВ»") && texts[1].contains("не сохраняется"),
                 qPrintable(texts[1]));
        // The list names the simulated cable and the chip in it, not an address.
        QCOMPARE(chosen, (QStringList{"Тренажёр: имитатор кабеля (микросхемы нет)",
                                      "Тренажёр: имитатор кабеля с AT90LS4433"}));
        QCOMPARE(window.LptPortNumber(), 1);
        // The real port stays as it was stored.
        QCOMPARE(stored.LoadLptPort(), 2);
        QCOMPARE(stored.LoadPortKey(), QString("ftdi:A1"));
        window.Registry().At(testing::kKrv)->Modified = false;
    }

    // The caption is shown whole in a window manager's bold title font, with room to spare for
    // its icon and margins; the buttons and the list stay inside the dialog.
    void captionShownWhole() {
        Bench bench(2);
        QTemporaryDir dir;
        PortSettings settings(dir.filePath("vertanum.conf"));
        int lpt = -1;
        TfrmSelectPort dialog(lpt, settings);
        QCOMPARE(dialog.windowTitle(), QString("Выберите порт подключения"));
        QFont bold = dialog.font();
        bold.setBold(true);
        QVERIFY(QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 60 <= dialog.width());
        QVERIFY(dialog.width() >= 280);
        for (QWidget* child : {static_cast<QWidget*>(dialog.edtSelectPort()),
                               static_cast<QWidget*>(dialog.btnSelectPortOk()),
                               static_cast<QWidget*>(dialog.btnSelectPortCancel())}) {
            QVERIFY(dialog.rect().contains(child->geometry()));
        }
        QVERIFY(dialog.btnSelectPortOk()->geometry().right() <
                dialog.btnSelectPortCancel()->geometry().left());
    }

    void dialogComesFirst_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("ports");
        QTest::addColumn<bool>("ask");
        QTest::newRow("never chosen") << -1 << 1 << true;
        QTest::newRow("stored 0") << 0 << 1 << true;
        QTest::newRow("first of one") << 1 << 1 << false;
        QTest::newRow("2 on a machine with one port") << 2 << 1 << true;
        QTest::newRow("2 of 3") << 2 << 3 << false;
        QTest::newRow("no ports") << 1 << 0 << true;
    }
    void dialogComesFirst() {
        QFETCH(int, stored);
        QFETCH(int, ports);
        QFETCH(bool, ask);
        QCOMPARE(PortDialogComesFirst(stored, ports), ask);
    }
};

QTEST_MAIN(PortDialogTest)
#include "port_dialog_test.moc"
