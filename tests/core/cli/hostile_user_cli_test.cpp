// Another local user as an adversary of root's commands: a name made in a shared folder while a
// command runs, a link planted at any place of an output's path, a .BAK that is theirs. Nothing
// of a private document reaches them, and nothing of theirs is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/other_user.hpp"
#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliCommand;
using vertanum::testing::CliResult;
using vertanum::testing::HaveStrace;
using vertanum::testing::kOtherUser;
using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

namespace {

// What another user makes of the output's name while the command runs.
enum class Move { CreateTheName, LinkTheNameToTheirFile };

// Another user in `folder`: the moment the command first lists the folder (the listing a save
// makes just before its temporary file, after its checks) it makes the output's name (its own
// empty file, or another name of a file of its own); from then on it opens every file there the
// moment it appears and reads what it can. True when it read a single byte.
class Watcher {
  public:
    Watcher(const std::string& folder, const std::string& name, Move move) {
        int result[2];
        int ready[2];
        if (::pipe(result) != 0 || ::pipe(ready) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(result[0]);
            ::close(ready[0]);
            const char read = Watch(folder, name, move, ready[1]) ? '1' : '0';
            [[maybe_unused]] const ssize_t n = ::write(result[1], &read, 1);
            ::_exit(0);
        }
        ::close(result[1]);
        ::close(ready[1]);
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        result_ = result[0];
    }
    // Stops the watch (the command has ended) and tells whether anything was read.
    bool ReadSomething() {
        ::kill(child_, SIGUSR1);
        char read = '0';
        if (::read(result_, &read, 1) != 1) read = '?';
        ::waitpid(child_, nullptr, 0);
        ::close(result_);
        return read != '0';
    }

  private:
    static volatile sig_atomic_t stop;
    static void Stop(int) { stop = 1; }

    static bool ReadsAByte(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) return false;
        char byte;
        const bool read = ::read(fd, &byte, 1) == 1;
        ::close(fd);
        return read;
    }

    static bool Watch(const std::string& folder, const std::string& name, Move move, int ready) {
        // Without restarting: the stop interrupts a wait for the command's listing.
        struct sigaction on_stop {};
        on_stop.sa_handler = Stop;
        ::sigaction(SIGUSR1, &on_stop, nullptr);
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return false;
        const std::string theirs = folder + "/theirs";
        if (move == Move::LinkTheNameToTheirFile) {
            ::close(::open(theirs.c_str(), O_CREAT | O_WRONLY, 0644));
        }
        const int events = ::inotify_init1(0);
        ::inotify_add_watch(events, folder.c_str(), IN_ACCESS | IN_CREATE | IN_MOVED_TO);
        [[maybe_unused]] const ssize_t n = ::write(ready, "r", 1);
        ::close(ready);
        // Waits for the command to list the folder.
        bool listed = false;
        alignas(inotify_event) char buffer[4096];
        while (!listed && !stop) {
            const ssize_t got = ::read(events, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                listed = listed || ((event->mask & IN_ACCESS) && event->len == 0);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        const std::string at = folder + "/" + name;
        if (move == Move::CreateTheName) {
            ::close(::open(at.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644));
        } else {
            [[maybe_unused]] const int linked = ::link(theirs.c_str(), at.c_str());
        }
        ::fcntl(events, F_SETFL, O_NONBLOCK);
        bool read = false;
        while (!stop) {
            const ssize_t got = ::read(events, buffer, sizeof buffer);
            for (ssize_t at_event = 0; at_event < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at_event);
                if (event->len > 0) read = ReadsAByte(folder + "/" + event->name) || read;
                at_event += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                read = ReadsAByte(entry.path().string()) || read;
            }
            ::usleep(200);
        }
        return read;
    }

    pid_t child_ = -1;
    int result_ = -1;
};

volatile sig_atomic_t Watcher::stop = 0;

// A private document of root's with codes in it, beside a shared, sticky folder.
struct Scene {
    TempFolder dir;
    Scene() {
        ::chmod(dir.Path("").c_str(), 0755);
        RunCli({"new", "KRV", "-o", dir.Path("doc.qcf")});
        RunCli({"set", dir.Path("doc.qcf"), "MasterCode=1379"});
        ::unlink(dir.Path("doc.BAK").c_str());
        ::chmod(dir.Path("doc.qcf").c_str(), 0600);
        ::mkdir(dir.Path("shared").c_str(), 01777);
        ::chmod(dir.Path("shared").c_str(), 01777);
    }
    std::vector<std::string> Expand(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const auto& a : args) out.push_back(a[0] == '@' ? dir.Path(a.substr(1)) : a);
        return out;
    }
};

struct Command {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the scene's folder
};

const std::vector<Command>& OutputCommands() {
    static const std::vector<Command> commands = {
        {"report", {"report", "@doc.qcf", "--format", "text", "-o", "@shared/out"}},
        {"flash", {"export-hex", "@doc.qcf", "--flash", "@shared/out"}},
        {"trace", {"program", "@doc.qcf", "--port", "sim", "--trace", "@shared/out"}},
        {"set -o", {"set", "@doc.qcf", "-o", "@shared/out", "Addr=2"}},
        {"resave -o", {"resave", "@doc.qcf", "-o", "@shared/out"}},
    };
    return commands;
}

}  // namespace

// Root writes an output of a private document into /tmp; another user makes the output's name
// there while the command is on its way (as soon as the command lists the folder, which it then
// does a little slowly). Whatever the command does then, that user reads nothing of it, and its
// own file never receives the document.
TEST(CliHostileUser, ANameMadeInASharedFolderWhileACommandRunsGetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's watcher needs root";
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    for (const Move move : {Move::CreateTheName, Move::LinkTheNameToTheirFile}) {
        for (const Command& c : OutputCommands()) {
            SCOPED_TRACE(std::string(c.name) +
                         (move == Move::CreateTheName ? ": name made" : ": name linked"));
            Scene scene;
            Watcher watcher(scene.dir.Path("shared"), "out", move);
            std::string command = CliCommand(scene.Expand(c.args));
            const std::string env = "VERTANUM_FIRMWARE_DIR= ";
            command.insert(env.size(),
                           "strace -f -qq -o /dev/null -e inject=getdents64:delay_exit=60000 ");
            const int status = std::system((command + " >/dev/null 2>&1").c_str());
            EXPECT_FALSE(watcher.ReadSomething());
            // Either refused, or the name was replaced by a file of root's as private as the
            // document.
            struct stat out {};
            if (WEXITSTATUS(status) == 0 &&
                ::lstat(scene.dir.Path("shared/out").c_str(), &out) == 0) {
                EXPECT_EQ(out.st_uid, 0u);
                EXPECT_EQ(out.st_mode & 0077, 0u);
            }
            if (move == Move::LinkTheNameToTheirFile) {
                EXPECT_EQ(std::filesystem::file_size(scene.dir.Path("shared/theirs")), 0u);
            }
        }
    }
}

// A symbolic link is followed only where the kernel would follow it with its protections on:
// another user's link in a sticky, world-writable folder is refused wherever it stands in the
// path, a link of root's own there and another user's link in a folder of root's are followed.
TEST(CliHostileUser, ALinkIsFollowedAtAnyPlaceOfAPathOnlyWhereTheKernelWouldFollowIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    struct Case {
        const char* name;
        const char* output;  // in the scene's folder
        bool followed;
    } cases[] = {
        {"their link to a folder in the middle", "shared/theirs/passwd", false},
        {"their link behind a link of root's", "shared/mine-to-theirs/passwd", false},
        {"their link at the end", "shared/theirs-file", false},
        {"a link of root's in the middle", "shared/mine/passwd", true},
        {"their link in root's own folder", "private/theirs/passwd", true},
    };
    for (const auto& c : cases) {
        for (const Command& command : OutputCommands()) {
            SCOPED_TRACE(std::string(c.name) + ", " + command.name);
            Scene scene;
            ::mkdir(scene.dir.Path("victim").c_str(), 0755);
            scene.dir.Write("victim/passwd", "root:x:0:0\n");
            ::mkdir(scene.dir.Path("private").c_str(), 0755);
            ASSERT_EQ(::symlink(scene.dir.Path("victim").c_str(),
                                scene.dir.Path("shared/theirs").c_str()),
                      0);
            ASSERT_EQ(::symlink(scene.dir.Path("victim/passwd").c_str(),
                                scene.dir.Path("shared/theirs-file").c_str()),
                      0);
            ASSERT_EQ(::symlink("theirs", scene.dir.Path("shared/mine-to-theirs").c_str()), 0);
            ASSERT_EQ(
                ::symlink(scene.dir.Path("victim").c_str(), scene.dir.Path("shared/mine").c_str()),
                0);
            ASSERT_EQ(::symlink(scene.dir.Path("victim").c_str(),
                                scene.dir.Path("private/theirs").c_str()),
                      0);
            for (const char* link : {"shared/theirs", "shared/theirs-file", "private/theirs"}) {
                ASSERT_EQ(::lchown(scene.dir.Path(link).c_str(), kOtherUser, kOtherUser), 0);
            }
            std::vector<std::string> args = scene.Expand(command.args);
            for (auto& a : args) {
                if (a == scene.dir.Path("shared/out")) a = scene.dir.Path(c.output);
            }
            const CliResult r = RunCli(args);
            if (c.followed) {
                EXPECT_EQ(r.exit_code, 0) << r.err;
                EXPECT_NE(scene.dir.Read("victim/passwd"), "root:x:0:0\n");
            } else {
                EXPECT_EQ(r.exit_code, 1) << r.err;
                EXPECT_NE(r.err.find("это ссылка другого пользователя в общей папке"),
                          std::string::npos)
                    << r.err;
                EXPECT_EQ(scene.dir.Read("victim/passwd"), "root:x:0:0\n");
            }
        }
    }
}

// A .BAK in a shared folder that is another user's file or link is theirs: the save is refused
// as an output over it is, and nothing changes.
TEST(CliHostileUser, ABackupThatIsAnotherUsersNameInASharedFolderStopsTheSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's file needs root";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "their link" : "their file");
        Scene scene;
        ASSERT_EQ(RunCli({"new", "KRV", "-o", scene.dir.Path("shared/k.qcf")}).exit_code, 0);
        scene.dir.Write("elsewhere", "their notes\n");
        if (link) {
            ASSERT_EQ(::symlink(scene.dir.Path("elsewhere").c_str(),
                                scene.dir.Path("shared/k.BAK").c_str()),
                      0);
        } else {
            scene.dir.Write("shared/k.BAK", "their notes\n");
        }
        ASSERT_EQ(::lchown(scene.dir.Path("shared/k.BAK").c_str(), kOtherUser, kOtherUser), 0);
        const std::string before = scene.dir.Read("shared/k.qcf");
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"set", "@shared/k.qcf", "MasterCode=4321"}, {"resave", "@shared/k.qcf"}}) {
            const CliResult r = RunCli(scene.Expand(args));
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_NE(r.err.find("другого пользователя в общей папке"), std::string::npos) << r.err;
        }
        EXPECT_EQ(scene.dir.Read("shared/k.qcf"), before);
        EXPECT_EQ(scene.dir.Read(link ? "elsewhere" : "shared/k.BAK"), "their notes\n");
    }
}
