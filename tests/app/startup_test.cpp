// The start-up decisions: the "admin" switch, the Windows version classifier, the refusals with
// their messages and exit codes, one copy at a time, and the files that copies share kept where
// no other user reaches them.
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include "../support/scoped_environment.hpp"
#include "startup/instance_handover.hpp"
#include "startup/startup_checks.hpp"
#include "startup/windows_version.hpp"

using namespace vertanum;
using namespace vertanum::app;

namespace {

class FakePlatform : public StartupPlatform {
  public:
    int WindowsVersionClass() override {
        ++calls;
        return version;
    }
    bool IsAdministrator() override {
        ++calls;
        return admin;
    }
    bool AcquireSingleInstance(SingleInstanceLock& lock) override {
        ++calls;
        return lock.Acquire(lock_path);
    }
    bool HasTimeStampCounter() override {
        ++calls;
        return tsc;
    }
    int version = 6;
    bool admin = true;
    bool tsc = true;
    std::string lock_path;
    int calls = 0;
};

}  // namespace

Q_DECLARE_METATYPE(WindowsPlatform)

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void versionClassifier_data() {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<WindowsPlatform>("platform");
        QTest::addColumn<unsigned>("major");
        QTest::addColumn<unsigned>("minor");
        QTest::addColumn<QString>("sp");
        QTest::addColumn<int>("expected");
        const auto w9 = WindowsPlatform::Windows9x;
        const auto nt = WindowsPlatform::WindowsNT;
        QTest::newRow("95") << true << w9 << 4u << 0u << "" << 0;
        QTest::newRow("98 SE") << true << w9 << 4u << 10u << " A " << 2;
        QTest::newRow("98") << true << w9 << 4u << 10u << "" << 1;
        QTest::newRow("98, other letter") << true << w9 << 4u << 10u << " B" << 1;
        QTest::newRow("Me") << true << w9 << 4u << 90u << "" << 3;
        QTest::newRow("NT 3.51") << true << nt << 3u << 51u << "" << 4;
        QTest::newRow("NT 4") << true << nt << 4u << 0u << "Service Pack 6" << 4;
        QTest::newRow("2000") << true << nt << 5u << 0u << "" << 5;
        QTest::newRow("XP") << true << nt << 5u << 1u << "Service Pack 2" << 6;
        QTest::newRow("Server 2003") << true << nt << 5u << 2u << "" << -1;
        QTest::newRow("Vista") << true << nt << 6u << 0u << "" << -1;
        QTest::newRow("10") << true << nt << 10u << 0u << "" << -1;
        QTest::newRow("9x, unknown minor") << true << w9 << 4u << 50u << "" << -1;
        QTest::newRow("other platform") << true << WindowsPlatform::Other << 5u << 1u << "" << -1;
        QTest::newRow("unreadable") << false << nt << 5u << 1u << "" << -1;
    }
    void versionClassifier() {
        QFETCH(bool, readable);
        QFETCH(WindowsPlatform, platform);
        QFETCH(unsigned, major);
        QFETCH(unsigned, minor);
        QFETCH(QString, sp);
        QFETCH(int, expected);
        std::optional<WindowsVersionRecord> record;
        if (readable) record = WindowsVersionRecord{platform, major, minor, sp.toStdString()};
        QCOMPARE(GetWindowsVersionClass(record), expected);
        QCOMPARE(WindowsVersionAccepted(expected), expected == 5 || expected == 6);
    }

    void adminSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("admin") << QStringList{"admin"} << true;
        QTest::newRow("ADMIN between others") << QStringList{"x.qcf", "ADMIN", "-v"} << true;
        QTest::newRow("Admin last") << QStringList{"--simulator", "Admin"} << true;
        QTest::newRow("part of a word") << QStringList{"administrator", "-admin"} << false;
    }
    void adminSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, expected);
        std::vector<std::string> args;
        for (const QString& a : arguments) args.push_back(a.toStdString());
        QCOMPARE(HasAdminSwitch(args), expected);
    }

    void adminSwitchSkipsEveryCheck() {
        FakePlatform platform;
        platform.version = -1;
        platform.admin = false;
        platform.tsc = false;
        RecordingMessages messages;
        SingleInstanceLock lock;
        const StartupOutcome outcome =
            CheckStartup({"vertanum", "ADMIN"}, platform, messages, lock);
        QCOMPARE(outcome.verdict, StartupVerdict::Run);
        QVERIFY(!outcome.checked);
        QCOMPARE(platform.calls, 0);
        QVERIFY(messages.shown.empty());
        QVERIFY(!lock.Held());
    }

    void refusals_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("tsc");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("lock_held");
        QTest::newRow("Server 2003") << -1 << true << true << kWindowsVersionMessage << 2 << false;
        QTest::newRow("Me") << 3 << true << true << kWindowsVersionMessage << 2 << false;
        QTest::newRow("not administrator")
            << 6 << false << true << kAdministratorMessage << 0 << false;
        QTest::newRow("no time-stamp counter")
            << 5 << true << false << kProcessorMessage << 0 << false;
        QTest::newRow("everything there") << 6 << true << true << "" << 0 << true;
    }
    void refusals() {
        QFETCH(int, version);
        QFETCH(bool, admin);
        QFETCH(bool, tsc);
        QFETCH(QString, message);
        QFETCH(int, exit_code);
        QFETCH(bool, lock_held);
        QTemporaryDir dir;
        FakePlatform platform;
        platform.version = version;
        platform.admin = admin;
        platform.tsc = tsc;
        platform.lock_path = dir.filePath("lock").toStdString();
        RecordingMessages messages;
        SingleInstanceLock lock;
        const StartupOutcome outcome = CheckStartup({"vertanum"}, platform, messages, lock);
        QCOMPARE(outcome.exit_code, exit_code);
        QCOMPARE(outcome.verdict,
                 message.isEmpty() ? StartupVerdict::Run : StartupVerdict::Refused);
        if (message.isEmpty()) {
            QVERIFY(messages.shown.empty());
        } else {
            QCOMPARE(messages.shown.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(messages.shown[0].text), message);
            QCOMPARE(messages.shown[0].icon, MessageIcon::Error);
            QCOMPARE(messages.shown[0].buttons, MessageButtons::Ok);
        }
        // A refusal leaves nothing that would block the next start.
        QCOMPARE(lock.Held(), lock_held);
        SingleInstanceLock next;
        QCOMPARE(next.Acquire(platform.lock_path), !lock_held);
    }

    void secondCopyEndsSilently() {
        QTemporaryDir dir;
        FakePlatform platform;
        platform.lock_path = dir.filePath("lock").toStdString();
        RecordingMessages messages;
        SingleInstanceLock first;
        QCOMPARE(CheckStartup({}, platform, messages, first).verdict, StartupVerdict::Run);
        SingleInstanceLock second;
        const StartupOutcome outcome = CheckStartup({}, platform, messages, second);
        QCOMPARE(outcome.verdict, StartupVerdict::SecondInstance);
        QCOMPARE(outcome.exit_code, 0);
        QVERIFY(messages.shown.empty());
        // ... and the admin switch runs beside it.
        SingleInstanceLock third;
        QCOMPARE(CheckStartup({"admin"}, platform, messages, third).verdict, StartupVerdict::Run);
    }

    void crashedCopyNeverBlocks() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("lock").toStdString();
        int ready[2];
        QVERIFY(pipe(ready) == 0);
        const pid_t child = fork();
        if (child == 0) {
            SingleInstanceLock lock;
            const char held = lock.Acquire(path) ? '1' : '0';
            (void)!write(ready[1], &held, 1);
            pause();
            _exit(0);
        }
        char held = 0;
        QCOMPARE(read(ready[0], &held, 1), ssize_t{1});
        QCOMPARE(held, '1');
        SingleInstanceLock while_running;
        QVERIFY(!while_running.Acquire(path));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        SingleInstanceLock after_crash;
        QVERIFY(after_crash.Acquire(path));
        close(ready[0]);
        close(ready[1]);
    }

    void fileArgument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QStringList{"vertanum"} << "";
        QTest::newRow("a file") << QStringList{"vertanum", "/home/a/КРВ.qcf"} << "/home/a/КРВ.qcf";
        QTest::newRow("after the admin switch")
            << QStringList{"vertanum", "ADMIN", "x.qcf"} << "x.qcf";
        QTest::newRow("after an option")
            << QStringList{"vertanum", "--simulator", "x.qcf"} << "x.qcf";
        QTest::newRow("options only") << QStringList{"vertanum", "--simulator", "admin"} << "";
        QTest::newRow("the first of two") << QStringList{"vertanum", "a.qcf", "b.qcf"} << "a.qcf";
    }
    void fileArgument() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QCOMPARE(FileArgument(arguments), file);
    }

    // A second start hands its file, as an absolute path, to the copy that runs, or only asks
    // it to come to the front; with no copy listening, the hand-over fails at once.
    void secondStartHandsOverItsFile_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("received");
        QTest::newRow("relative") << "folder/КРВ.qcf"
                                  << QDir::current().absoluteFilePath("folder/КРВ.qcf");
        QTest::newRow("absolute") << "/tmp/a b.qcf"
                                  << "/tmp/a b.qcf";
        QTest::newRow("no file") << ""
                                 << "";
    }
    void secondStartHandsOverItsFile() {
        QFETCH(QString, given);
        QFETCH(QString, received);
        QTemporaryDir dir;
        const QString socket = dir.filePath("vertanum.socket");
        QVERIFY(!InstanceHandover::HandOver(socket, given, 500));

        InstanceHandover running;
        QStringList handed;
        QVERIFY(running.Listen(socket, [&](const QString& file) { handed << file; }));
        std::atomic<int> taken{-1};
        std::thread second([&] { taken = InstanceHandover::HandOver(socket, given) ? 1 : 0; });
        QTRY_COMPARE(handed.size(), 1);
        second.join();
        QCOMPARE(taken.load(), 1);
        QCOMPARE(handed[0], received);
    }

    // Without $XDG_RUNTIME_DIR, or with one that others may enter, the lock and the socket are in
    // a folder the program makes for the user in the home the system knows for it, never under a
    // fixed name in /tmp.
    void sharedFilesAreInAPrivateFolder_data() {
        QTest::addColumn<QString>("runtime");  // "private", "open", "" (unset)
        QTest::addColumn<bool>("taken");
        QTest::newRow("unset") << "" << false;
        QTest::newRow("private") << "private" << true;
        QTest::newRow("others may enter") << "open" << false;
        QTest::newRow("/tmp") << "/tmp" << false;
    }
    void sharedFilesAreInAPrivateFolder() {
        QFETCH(QString, runtime);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        QString value = runtime;
        if (runtime == "private" || runtime == "open") {
            value = dir.filePath(runtime);
            QVERIFY(QDir().mkpath(value));
            QVERIFY(::chmod(value.toLocal8Bit().constData(), runtime == "open" ? 0755 : 0700) == 0);
        }
        testing::ScopedEnvironment environment(
            "XDG_RUNTIME_DIR", value.isEmpty() ? nullptr : value.toLocal8Bit().constData());
        const std::string folder = PrivateRuntimeFolder();
        const std::string home = ::getpwuid(::geteuid())->pw_dir;
        QCOMPARE(QString::fromStdString(folder),
                 taken ? value : QString::fromStdString(home + "/.cache/vertanum"));
        QVERIFY(IsPrivateFolder(folder));
        QCOMPARE(QString::fromStdString(SingleInstanceLock::DefaultPath()),
                 QString::fromStdString(folder + "/vertanum.lock"));
        QCOMPARE(InstanceHandover::DefaultSocketPath(),
                 QString::fromStdString(folder + "/vertanum.socket"));
    }

    // A lock file that is not the user's own regular file is never trusted: the program runs
    // (unguarded) instead of ending, and a link planted at the lock's name creates nothing.
    void anotherUsersLockIsNeverTrusted() {
        QTemporaryDir dir;
        const std::string theirs = dir.filePath("theirs.lock").toStdString();
        QVERIFY(::close(::open(theirs.c_str(), O_CREAT | O_WRONLY, 0644)) == 0);
        QVERIFY(::chown(theirs.c_str(), 4321, 4321) == 0 || ::geteuid() != 0);
        const std::string planted = dir.filePath("planted.lock").toStdString();
        const std::string target = dir.filePath("made-through-the-link").toStdString();
        QVERIFY(::symlink(target.c_str(), planted.c_str()) == 0);
        for (const std::string& path : {theirs, planted}) {
            if (path == theirs && ::geteuid() != 0) continue;
            SingleInstanceLock lock;
            QVERIFY(lock.Acquire(path));
            QVERIFY(!lock.Held());
        }
        QVERIFY(!QFile::exists(QString::fromStdString(target)));
    }

    // A socket another user listens on is never handed the path of the file a user opens, and a
    // copy listens only in a folder nobody else may enter.
    void anotherUsersSocketIsNeverHandedAPath() {
        if (::geteuid() != 0) QSKIP("another user's socket needs root");
        QTemporaryDir dir;
        QVERIFY(::chmod(dir.path().toLocal8Bit().constData(), 0777) == 0);
        const std::string path = dir.filePath("vertanum.socket").toStdString();
        int heard[2];
        int ready[2];
        QVERIFY(::pipe(heard) == 0 && ::pipe(ready) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(4321) != 0 || ::setuid(4321) != 0) ::_exit(1);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::chmod(path.c_str(), 0777);
            ::listen(server, 4);
            [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
            const int client = ::accept(server, nullptr, nullptr);
            char buffer[256];
            const ssize_t got = client >= 0 ? ::read(client, buffer, sizeof buffer) : 0;
            if (got > 0) n = ::write(heard[1], buffer, static_cast<std::size_t>(got));
            ::_exit(0);
        }
        ::close(heard[1]);
        char byte;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t{1});
        QVERIFY(
            !InstanceHandover::HandOver(QString::fromStdString(path), "/home/a/secret.qcf", 500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        char buffer[256];
        QCOMPARE(::read(heard[0], buffer, sizeof buffer), ssize_t{0});
        ::close(heard[0]);
        ::close(ready[0]);
        ::close(ready[1]);
        InstanceHandover listening;
        QVERIFY(!listening.Listen(dir.filePath("mine.socket"), [](const QString&) {}));
    }

    void linuxIsAnAcceptedSystem() {
        LinuxStartupPlatform platform;
        QVERIFY(WindowsVersionAccepted(platform.WindowsVersionClass()));
        QVERIFY(platform.IsAdministrator());
#if defined(__x86_64__)
        QVERIFY(platform.HasTimeStampCounter());
#endif
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
