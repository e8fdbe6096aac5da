#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <optional>

#include "application_identity.hpp"
#include "hardware/port_access.hpp"
#include "main_window.hpp"
#include "screenshot.hpp"
#include "startup/desktop_window.hpp"
#include "startup/information_options.hpp"
#include "startup/instance_handover.hpp"
#include "startup/qt_translations.hpp"
#include "startup/startup_checks.hpp"

int main(int argc, char* argv[]) {
    if (const auto answered = vertanum::app::AnswerInformationOption(argc, argv, std::cout)) {
        return *answered;
    }
    QApplication application(argc, argv);
    vertanum::app::SetApplicationIdentity();
    vertanum::app::InstallQtTranslations();

    // Hidden: draws the window with a new KRV document into a PNG file, for the documentation.
    QCommandLineParser parser;
    QCommandLineOption screenshot("screenshot", "", "FILE");
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.parse(QApplication::arguments());
    if (parser.isSet(screenshot)) {
        const std::string file = parser.value(screenshot).toStdString();
        if (!vertanum::app::SaveMainWindowPicture(file)) {
            std::fprintf(stderr, "vertanum: не удалось записать %s\n", file.c_str());
            return 1;
        }
        return 0;
    }

    // The checks before any window: a refusal shows its message and ends here.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments()) {
        arguments.push_back(argument.toStdString());
    }
    vertanum::app::QtMessages boxes;
    vertanum::app::LinuxStartupPlatform platform;
    vertanum::app::SingleInstanceLock lock;
    const vertanum::app::StartupOutcome outcome =
        vertanum::app::CheckStartup(arguments, platform, boxes, lock);
    // `vertanum FILE.qcf`, as a file manager starts it.
    const QString named = vertanum::app::FileArgument(QApplication::arguments());
    const QString file = named.isEmpty() ? named : QFileInfo(named).absoluteFilePath();
    const QString socket = vertanum::app::InstanceHandover::DefaultSocketPath();
    if (outcome.verdict == vertanum::app::StartupVerdict::SecondInstance) {
        // The copy that runs comes to the front with the file; this one ends without a word.
        vertanum::app::InstanceHandover::HandOver(socket, file);
        return outcome.exit_code;
    }
    if (outcome.verdict != vertanum::app::StartupVerdict::Run) return outcome.exit_code;

    // Training and demonstration: the simulated cable is the only port.
    vertanum::app::DesktopOptions options;
    options.simulator = QApplication::arguments().contains("--simulator");
    // Started with a file, the user wants the document, not a greeting over it.
    options.splash = file.isEmpty();
    vertanum::app::DesktopWindow window({}, options);
    window.show();
    // Ctrl+C or a kill lets a held cable go before the program ends. A run gives it back at its
    // next port operation; the notice wakes the event loop for it when the run waits elsewhere
    // (its question before writing).
    vertanum::hardware::ReleaseCableOnInterrupt();
    std::optional<QSocketNotifier> interrupted;
    if (const int notice = vertanum::hardware::InterruptNoticeDescriptor(); notice >= 0) {
        interrupted.emplace(notice, QSocketNotifier::Read);
        QObject::connect(&*interrupted, &QSocketNotifier::activated,
                         [] { vertanum::hardware::ActOnInterrupt(); });
    }
    vertanum::app::InstanceHandover handover;
    if (lock.Held()) {
        handover.Listen(socket, [&window](const QString& handed) {
            window.BringToFront();
            if (!handed.isEmpty()) window.OpenFile(QFile::encodeName(handed).toStdString());
        });
    }
    if (!file.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, file] {
            window.OpenFile(QFile::encodeName(file).toStdString());
        });
    }
    return QApplication::exec();
}
