// The about dialog, the splash sequence, the help file and the end sound.
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

#include "about/about_dialog.hpp"
#include "about/version_record.hpp"
#include "app_test_support.hpp"
#include "application_identity.hpp"
#include "environment/help_file.hpp"
#include "hardware/programming_run.hpp"
#include "help/help_window.hpp"
#include "resources/resource_store.hpp"
#include "sound/end_sound.hpp"
#include "sound/wave_file.hpp"
#include "splash/splash_window.hpp"
#include "startup/desktop_window.hpp"
#include "startup/single_instance.hpp"

using namespace vertanum;
using namespace vertanum::app;

class AboutSplashTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { testing::QuietOffscreenWarnings(); }

    void aboutEntries() {
        TfrmAbout about;
        QCOMPARE(about.windowTitle(), QString("О программе"));
        QCOMPARE(about.size(), QSize(513, 402));
        const QStringList keys{"CompanyName",      "FileDescription", "FileVersion",
                               "InternalName",     "LegalCopyright",  "LegalTrademarks",
                               "OriginalFilename", "ProductName",     "ProductVersion",
                               "Comments",         "BuildFlags"};
        QCOMPARE(about.lstVersion()->topLevelItemCount(), 11);
        for (int i = 0; i < 11; ++i) {
            const QTreeWidgetItem* item = about.lstVersion()->topLevelItem(i);
            QCOMPARE(item->toolTip(0), keys[i]);
            QVERIFY2(!item->toolTip(1).isEmpty(), qPrintable(keys[i]));
        }
        QCOMPARE(about.lstVersion()->topLevelItem(2)->text(1), QString("1.0.0"));
        QCOMPARE(about.lstVersion()->topLevelItem(2)->toolTip(1), QString("1.0.0"));
        QVERIFY(about.News()->isReadOnly());
        QVERIFY(about.News()->toPlainText().contains("Версия 1.0.0"));
        QVERIFY(!about.lblLink()->text().isEmpty());
        // The build's date, never its type; a button to close the box.
        const QString build = about.lstVersion()->topLevelItem(10)->toolTip(1);
        QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} ").match(build).hasMatch(),
                 qPrintable(build));
        for (const char* type : {"Release", "Debug", "RelWithDebInfo", "MinSizeRel"}) {
            QVERIFY2(!build.contains(type), qPrintable(build));
        }
        QVERIFY(about.btnClose());
        QCOMPARE(about.btnClose()->text(), QString("Закрыть"));

        // Every entry whole: no "…", a long value wrapped over as many lines as it needs.
        about.show();
        QTreeWidget* list = about.lstVersion();
        QCOMPARE(list->textElideMode(), Qt::ElideNone);
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < 11; ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            QVERIFY2(metrics.horizontalAdvance(item->text(0)) < list->columnWidth(0),
                     qPrintable(item->text(0)));
            // Each line within the column, the lines together the whole value.
            const QStringList lines = item->text(1).split('\n');
            for (const QString& line : lines) {
                QVERIFY2(metrics.horizontalAdvance(line) < list->columnWidth(1) - 4 ||
                             !line.contains(' '),
                         qPrintable(line));
            }
            QCOMPARE(lines.join(' '), item->toolTip(1).simplified());
            QVERIFY2(list->visualItemRect(item).height() >= lines.size() * metrics.lineSpacing(),
                     qPrintable(item->toolTip(1)));
        }
    }

    // One program name wherever the user reads it: the about box, the manual and its window.
    // Only the settings key keeps the old name, which stored settings rely on.
    void oneProgramName() {
        TfrmAbout about;
        QStringList read{about.lblLink()->text(), about.News()->toPlainText()};
        for (int i = 0; i < about.lstVersion()->topLevelItemCount(); ++i) {
            read << about.lstVersion()->topLevelItem(i)->toolTip(1);
        }
        QVERIFY(about.lblLink()->text().contains("Описание программы Вертанум"));
        QTemporaryDir dir;
        HelpFile help(dir.filePath("help"));
        QVERIFY(help.Write());
        QFile manual(help.Path());
        QVERIFY(manual.open(QIODevice::ReadOnly));
        read << QString::fromUtf8(manual.readAll()).remove("SoftWare\\Moravex\\Quillbyte");
        manual.close();
        THelpWindow* window = ShowHelpWindow(help.Path());
        read << window->windowTitle();
        QCOMPARE(window->windowTitle(), QString("Описание программы Вертанум"));
        window->close();
        for (const QString& text : read) QVERIFY2(!text.contains("Quillbyte"), qPrintable(text));
    }

    // The manual opened from the about dialog's link is not left behind a modal dialog: the
    // dialog goes first, then the manual opens, with no modal window above it.
    void manualFromAboutComesToTheFront() {
        bool about_visible = true;
        QWidget* modal_then = nullptr;
        int opened = 0;
        TfrmAbout* about_seen = nullptr;
        TfrmAbout about(nullptr, [&] {
            ++opened;
            about_visible = about_seen->isVisible();
            modal_then = QApplication::activeModalWidget();
        });
        about_seen = &about;
        QTimer::singleShot(0, &about, [&about] { emit about.lblLink()->linkActivated("manual"); });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
        QCOMPARE(opened, 1);
        QVERIFY(!about_visible);
        QVERIFY(modal_then == nullptr);
        // Closed without following the link: no manual.
        QTimer::singleShot(0, &about, [&about] { about.reject(); });
        about.exec();
        QCOMPARE(opened, 1);
    }

    void splashSequence() {
        int stops = 0;
        SplashSequence splash([&stops] { ++stops; });
        splash.Tick();  // Tag 0
        QVERIFY(splash.Window() != nullptr);
        QVERIFY(!splash.Window()->isVisible());
        QCOMPARE(splash.Window()->size(), QSize(442, 190));
        // The panel takes no input, so the main window under it stays usable.
        QVERIFY(splash.Window()->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(splash.Window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        for (int tag = 1; tag <= 5; ++tag) splash.Tick();
        QVERIFY(splash.Window()->isVisible());
        for (int tag = 6; tag < 100; ++tag) splash.Tick();
        QVERIFY(splash.Window() != nullptr);
        QCOMPARE(stops, 0);
        splash.Tick();  // Tag 100
        QVERIFY(splash.Window() == nullptr);
        QCOMPARE(stops, 1);
        const TfrmMainStart window;
        const auto* title = window.findChild<QLabel*>("lblTitle");
        QCOMPARE(title->text(), QString("Вертанум приборов и модулей\n\"Ливенор\""));
    }

    // The panel never stands above a dialog or in the user's way: a dialog, a box, a click or a
    // key ends it at once, before or after it is shown, and it does not come back.
    void splashGivesWay_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("shown_at_tag");
        QTest::addColumn<bool>("gives_way");
        QTest::newRow("dialog over the shown panel") << "dialog" << 6 << true;
        QTest::newRow("dialog before the panel shows") << "dialog" << 2 << true;
        QTest::newRow("message box") << "box" << 6 << true;
        QTest::newRow("key") << "key" << 6 << true;
        QTest::newRow("click") << "click" << 6 << true;
        QTest::newRow("a plain tool window") << "tool" << 6 << false;
    }
    void splashGivesWay() {
        QFETCH(QString, what);
        QFETCH(int, shown_at_tag);
        QFETCH(bool, gives_way);
        int stops = 0;
        SplashSequence splash([&stops] { ++stops; });
        for (int tag = 0; tag < shown_at_tag; ++tag) splash.Tick();
        QWidget main;
        main.show();
        QDialog dialog(&main);
        QMessageBox box(&main);
        QWidget tool(&main, Qt::Tool);
        if (what == "dialog") dialog.show();
        if (what == "box") box.show();
        if (what == "tool") tool.show();
        if (what == "key") QTest::keyClick(&main, Qt::Key_Down);
        if (what == "click") QTest::mouseClick(&main, Qt::LeftButton);
        QCOMPARE(splash.Dismissed(), gives_way);
        if (gives_way) QVERIFY(!splash.Window() || !splash.Window()->isVisible());
        for (int tag = shown_at_tag; tag < 100; ++tag) {
            splash.Tick();
            if (tag >= 5) QCOMPARE(splash.Window() && splash.Window()->isVisible(), !gives_way);
        }
        splash.Tick();
        QVERIFY(splash.Window() == nullptr);
        QCOMPARE(stops, 1);
    }

    // A document that opens (a file named at start, a file handed over, a new one) sends the
    // splash away, before or after it shows, for good.
    void splashGivesWayToADocument_data() {
        QTest::addColumn<int>("ticks");
        QTest::newRow("before it shows") << 2;
        QTest::newRow("while it shows") << 6;
    }
    void splashGivesWayToADocument() {
        QFETCH(int, ticks);
        QTemporaryDir dir;
        RecordingMessages messages;
        testing::ScriptedDialogs dialogs;
        const std::string built_in_only;
        MainWindowServices services;
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.firmware_folder = &built_in_only;
        DesktopOptions options = SandboxedSimulatorOptions(dir.path());
        options.splash = true;
        DesktopWindow window(services, options);
        window.tmrShowMainStart()->stop();  // the test ticks
        window.show();
        for (int tick = 0; tick < ticks; ++tick) window.Splash().Tick();
        QCOMPARE(window.Splash().Window() && window.Splash().Window()->isVisible(), ticks > 5);
        QCOMPARE(window.devOpen(16, testing::kKrv), 0);
        QVERIFY(window.Splash().Dismissed());
        for (int tick = ticks; tick < 20; ++tick) {
            window.Splash().Tick();
            QVERIFY(!window.Splash().Window() || !window.Splash().Window()->isVisible());
        }
        window.Registry().At(testing::kKrv)->Modified = false;
    }

    void helpFileWrittenAndRemoved() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("help");
        HelpFile help(folder);
        QVERIFY(help.Write());
        QVERIFY(QFile::exists(help.Path()));
        QFile manual(help.Path());
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(manual.readAll());
        QVERIFY(html.contains("<title>Описание программы Вертанум</title>"));
        QVERIFY(html.contains("Проверьте подключение кабеля программирования."));
        manual.close();
        THelpWindow* window = ShowHelpWindow(help.Path());
        QCOMPARE(window->windowTitle(), QString(kHelpWindowTitle));
        QVERIFY(window->Browser()->toPlainText().contains("Старт"));
        QPointer<THelpWindow> watch(window);
        help.Remove();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch.isNull());
        QVERIFY(!QDir(folder).exists());
        // A file this run did not write is left alone.
        QVERIFY(QDir().mkpath(folder));
        testing::WriteFile((folder + "/" + kHelpFileName).toStdString(), "theirs");
        HelpFile not_written(folder);
        not_written.Remove();
        QVERIFY(QFile::exists(folder + "/" + kHelpFileName));
    }

    // Written where the program chooses, the manual is in a new folder of this run's own, with a
    // name nobody can guess, inside the user's private folder; it goes again with the program.
    void helpFileGoesIntoAFolderOfItsOwn() {
        HelpFile first;
        HelpFile second;
        QVERIFY(first.Write());
        QVERIFY(second.Write());
        QVERIFY(first.Folder() != second.Folder());
        for (const HelpFile* help : {&first, &second}) {
            const QFileInfo folder(help->Folder());
            QCOMPARE(folder.absolutePath(), QString::fromStdString(PrivateRuntimeFolder()));
            QVERIFY(folder.fileName().startsWith("vertanum-help-"));
            QVERIFY(folder.fileName() != QString("vertanum-help-%1").arg(::getpid()));
            QVERIFY(IsPrivateFolder(help->Folder().toStdString()));
            QVERIFY(QFile::exists(help->Path()));
        }
        first.Remove();
        QVERIFY(!QDir(first.Folder()).exists());
        QVERIFY(QFile::exists(second.Path()));
        second.Remove();
    }

    // Closing the main window ends the program: the manual closes with it and never keeps the
    // program alive on its own. A refused close leaves it open.
    void helpWindowGoesWithTheMainWindow() {
        QTemporaryDir dir;
        RecordingMessages messages;
        testing::ScriptedDialogs dialogs;
        const std::string built_in_only;
        MainWindowServices services;
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.firmware_folder = &built_in_only;
        DesktopWindow window(services, SandboxedSimulatorOptions(dir.path()));
        window.show();
        window.Action("mnuManual")->trigger();
        QPointer<THelpWindow> help;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<THelpWindow*>(widget)) help = found;
        }
        QVERIFY(help && help->isVisible());
        QVERIFY(!help->testAttribute(Qt::WA_QuitOnClose));

        QCOMPARE(window.devOpen(16, testing::kKrv), 0);
        window.Registry().At(testing::kKrv)->Modified = true;
        messages.answers.push_back(MessageAnswer::Cancel);
        QVERIFY(!window.close());
        QVERIFY(help && help->isVisible());

        messages.answers.push_back(MessageAnswer::No);
        QVERIFY(window.close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(help.isNull());
    }

    void processorClockText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("mhz");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru, thousands") << "ru_RU" << 2596.1449 << "2596,14 МГц";
        QTest::newRow("en, thousands") << "en_US" << 2596.1449 << "2596.14 МГц";
        QTest::newRow("de, hundreds") << "de_DE" << 733.5 << "733,50 МГц";
        QTest::newRow("ru, seven digits") << "ru_RU" << 12345.678 << "12345,68 МГц";
    }
    void processorClockText() {
        QFETCH(QString, locale);
        QFETCH(double, mhz);
        QFETCH(QString, text);
        QCOMPARE(ProcessorClockText(mhz, QLocale(locale)), text);
    }

    // The program's name, desktop entry and icon; no name of its own appended to the titles.
    void desktopIdentity() {
        SetApplicationIdentity();
        QCOMPARE(QGuiApplication::desktopFileName(), QString("vertanum"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QVERIFY(!ApplicationIcon().pixmap(32, 32).isNull());
        THelpWindow help(QString{});
        TfrmAbout about;
        for (const QWidget* window : std::initializer_list<const QWidget*>{&help, &about}) {
            QCOMPARE(window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
            QVERIFY(!window->windowIcon().isNull());
        }

        // The desktop entry opens a .qcf file handed to it (double-click in a file manager):
        // the program takes the file as its argument, and the file type is its own.
        QFile entry(QStringLiteral(VERTANUM_SOURCE_DIR) + "/resources/desktop/vertanum.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
        QVERIFY(lines.contains("Exec=vertanum %f"));
        QVERIFY(lines.contains("Icon=vertanum"));
        QVERIFY(lines.contains("MimeType=application/x-vertanum-qcf;"));
        QFile type(QStringLiteral(VERTANUM_SOURCE_DIR) + "/resources/desktop/vertanum-qcf.xml");
        QVERIFY(type.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString xml = QString::fromUtf8(type.readAll());
        QVERIFY(xml.contains("<mime-type type=\"application/x-vertanum-qcf\">"));
        QVERIFY(xml.contains("<glob pattern=\"*.qcf\"/>"));
        QVERIFY(xml.contains("xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\""));
    }

    // An output that does not take 8-bit mono at 11025 Hz gets the sound in the format it
    // prefers.
    void endSoundConverted_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("format");
        QTest::newRow("same rate, float") << 11025 << 1 << int(QAudioFormat::Float);
        QTest::newRow("44100 stereo 16-bit") << 44100 << 2 << int(QAudioFormat::Int16);
        QTest::newRow("22050 mono 32-bit") << 22050 << 1 << int(QAudioFormat::Int32);
    }
    void endSoundConverted() {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, format);
        const auto wave = resources::ResourceStore::FindEmbedded(hardware::kEndSoundResource);
        QVERIFY(wave.has_value());
        const auto parsed = ParseWave(wave->bytes);
        QVERIFY(parsed.has_value());
        QAudioFormat target;
        target.setSampleRate(rate);
        target.setChannelCount(channels);
        target.setSampleFormat(static_cast<QAudioFormat::SampleFormat>(format));
        const QByteArray out = ConvertWaveSamples(*parsed, target);
        const int factor = rate / 11025;
        const qsizetype frames = (9981 - 1) * factor + 1;
        QCOMPARE(out.size(), frames * channels * target.bytesPerSample());
        // Every source sample lands on its own output frame, on every channel, at its level.
        for (std::size_t at :
             {std::size_t{0}, std::size_t{100}, std::size_t{4000}, std::size_t{9980}}) {
            const float level = (static_cast<float>(parsed->samples[at]) - 128.0f) / 128.0f;
            for (int channel = 0; channel < channels; ++channel) {
                const qsizetype offset =
                    (static_cast<qsizetype>(at) * factor * channels + channel) *
                    target.bytesPerSample();
                const float got = target.normalizedSampleValue(out.constData() + offset);
                QVERIFY2(std::abs(got - level) < 0.01f, qPrintable(QString::number(at)));
            }
        }
        // Half way between two source samples lies their mean.
        if (factor == 2) {
            const float a = (static_cast<float>(parsed->samples[500]) - 128.0f) / 128.0f;
            const float b = (static_cast<float>(parsed->samples[501]) - 128.0f) / 128.0f;
            const float got =
                target.normalizedSampleValue(out.constData() + 1001 * target.bytesPerSample());
            QVERIFY(std::abs(got - (a + b) / 2) < 0.01f);
        }
        QAudioFormat unknown;
        QVERIFY(ConvertWaveSamples(*parsed, unknown).isEmpty());
    }

    void endSoundAsCarried() {
        const auto wave = resources::ResourceStore::FindEmbedded(hardware::kEndSoundResource);
        QVERIFY(wave.has_value());
        const auto parsed = ParseWave(wave->bytes);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->channels, std::uint16_t{1});
        QCOMPARE(parsed->sample_rate, std::uint32_t{11025});
        QCOMPARE(parsed->bits_per_sample, std::uint16_t{8});
        QCOMPARE(parsed->samples.size(), std::size_t{9981});
        // Truncated or foreign files are refused.
        std::vector<std::uint8_t> cut(wave->bytes.begin(), wave->bytes.begin() + 60);
        QVERIFY(!ParseWave(cut).has_value());
        std::vector<std::uint8_t> junk(100, 0x41);
        QVERIFY(!ParseWave(junk).has_value());
    }
};

QTEST_MAIN(AboutSplashTest)
#include "about_splash_test.moc"
