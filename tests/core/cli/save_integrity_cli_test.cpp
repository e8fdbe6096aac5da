// What a save and every other output keep whole and private whatever happens on the way: a kill
// at any step, a full disk, a failed rename, a backup that cannot be made, a link planted by
// another user, a file with several names, a user's file that looks like one of ours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/safe_write.hpp"
#include "support/other_user.hpp"
#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliCommand;
using vertanum::testing::CliResult;
using vertanum::testing::HaveStrace;
using vertanum::testing::kOtherUser;
using vertanum::testing::RunCli;
using vertanum::testing::RunCliAfter;
using vertanum::testing::TempFolder;

namespace {

// Runs vertanum-cli under strace, which makes the given system calls fail or kill the program.
int RunCliWithFault(const std::string& fault, const std::vector<std::string>& args) {
    std::string command = CliCommand(args);
    const std::string env = "VERTANUM_FIRMWARE_DIR= ";
    command.insert(env.size(), "strace -f -qq -o /dev/null -e " + fault + " ");
    command = "umask 022; " + command + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Each file in the folder (links not followed) with its kind, permissions, owner and bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + ":" + std::to_string(st.st_uid) + ":" +
                           std::to_string(st.st_nlink) + ":";
        if (S_ISREG(st.st_mode)) {
            FILE* f = std::fopen(e.path().c_str(), "rb");
            char buf[4096];
            while (f) {
                const std::size_t n = std::fread(buf, 1, sizeof buf, f);
                if (n == 0) break;
                what.append(buf, n);
            }
            if (f) std::fclose(f);
        } else if (S_ISLNK(st.st_mode)) {
            what += std::filesystem::read_symlink(e.path()).string();
        }
        files[e.path().filename().string()] = what;
    }
    return files;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

const std::string kSmallKrv = "[DEVICES]\r\nType=TKRV\r\n";

}  // namespace

// Killed at any step of a save, a private file's codes are never readable by others, and the file
// and its backup are each either the old or the new version, whole.
TEST(CliSaveIntegrity, AKillAtAnyStepOfASaveLeavesEveryFileWholeAndPrivate) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    TempFolder twin;
    twin.Write("k.qcf", kSmallKrv);
    ASSERT_EQ(RunCli({"set", twin.Path("k.qcf"), "MasterCode=4321"}).exit_code, 0);
    const std::string saved = twin.Read("k.qcf");
    for (const char* call : {"fchown", "fchmod", "write", "pwrite64", "fsync", "linkat", "link",
                             "rename", "renameat2", "close"}) {
        for (const int when : {1, 2, 3}) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(when));
            TempFolder dir;
            dir.Write("k.qcf", kSmallKrv);
            dir.Write("k.BAK", "an older backup");
            ASSERT_EQ(::chmod(dir.Path("k.qcf").c_str(), 0600), 0);
            ASSERT_EQ(::chmod(dir.Path("k.BAK").c_str(), 0600), 0);
            RunCliWithFault(
                "inject=" + std::string(call) + ":signal=KILL:when=" + std::to_string(when),
                {"set", dir.Path("k.qcf"), "MasterCode=4321"});
            for (const auto& [name, what] : Snapshot(dir.Path(""))) {
                EXPECT_EQ(ModeOf(dir.Path(name)) & 0077, 0u) << name << " is readable by others";
            }
            const std::string now = dir.Read("k.qcf");
            EXPECT_TRUE(now == kSmallKrv || now == saved) << now;
            const std::string backup = dir.Read("k.BAK");
            EXPECT_TRUE(backup == "an older backup" || backup == kSmallKrv) << backup;
            // Until the new file is in place the older backup is kept: as the backup, or (killed
            // between the two renames) under the extra name the save gave it meanwhile.
            if (now == kSmallKrv) {
                bool kept = false;
                for (const auto& [name, what] : Snapshot(dir.Path(""))) {
                    kept = kept || what.ends_with(":an older backup");
                }
                EXPECT_TRUE(kept);
            }
        }
    }
}

// A report, a HEX file or a trace of a private document holds its codes: it is as private.
TEST(CliSaveIntegrity, AnOutputOfAPrivateDocumentIsAsPrivate) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "@" stands for the folder
        const char* output;
    } cases[] = {
        {"report", {"report", "@k.qcf", "--format", "text", "-o", "@out.txt"}, "out.txt"},
        {"flash", {"export-hex", "@k.qcf", "--flash", "@out.txt"}, "out.txt"},
        {"EEPROM",
         {"export-hex", "@k.qcf", "--flash", "@f.hex", "--eeprom", "@out.txt"},
         "out.txt"},
        {"trace", {"program", "@k.qcf", "--port", "sim", "--trace", "@out.txt"}, "out.txt"},
    };
    for (const auto& c : cases) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (replacing ? " over a public file" : ""));
            TempFolder dir;
            ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
            ASSERT_EQ(::chmod(dir.Path("k.qcf").c_str(), 0600), 0);
            if (replacing) {
                dir.Write(c.output, "old");
                ASSERT_EQ(::chmod(dir.Path(c.output).c_str(), 0644), 0);
            }
            std::vector<std::string> args;
            for (const auto& a : c.args) args.push_back(a[0] == '@' ? dir.Path(a.substr(1)) : a);
            const CliResult r = RunCliAfter("umask 022", args);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(ModeOf(dir.Path(c.output)), 0600u);
        }
    }
}

// A link that another user planted in a sticky, world-writable folder is not written through,
// nor is a file of another user there replaced, even by root.
TEST(CliSaveIntegrity, NoOutputGoesThroughALinkOrOverAFileOfAnotherUserInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "@" stands for the shared folder
        const char* says;
    } cases[] = {
        {"report",
         {"report", "--new", "KRV", "--format", "text", "-o", "@planted"},
         "ссылка другого пользователя"},
        {"flash",
         {"export-hex", "--new", "KRV", "--flash", "@planted"},
         "ссылка другого пользователя"},
        {"trace",
         {"program", "--new", "KRV", "--port", "sim", "--trace", "@planted"},
         "ссылка другого пользователя"},
        {"set", {"set", "--new", "KRV", "-o", "@planted", "Addr=2"}, "ссылка другого пользователя"},
        {"their file",
         {"report", "--new", "KRV", "--format", "text", "-o", "@theirs"},
         "файл другого пользователя"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.Write("victim", "a system file\n");
        ASSERT_EQ(::mkdir(dir.Path("shared").c_str(), 01777), 0);
        ASSERT_EQ(::chmod(dir.Path("shared").c_str(), 01777), 0);
        ASSERT_EQ(::symlink(dir.Path("victim").c_str(), dir.Path("shared/planted").c_str()), 0);
        ASSERT_EQ(::lchown(dir.Path("shared/planted").c_str(), kOtherUser, kOtherUser), 0);
        dir.Write("shared/theirs", "their file\n");
        ASSERT_EQ(::chown(dir.Path("shared/theirs").c_str(), kOtherUser, kOtherUser), 0);
        const auto before = Snapshot(dir.Path("shared"));
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(a[0] == '@' ? dir.Path("shared/" + a.substr(1)) : a);
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(dir.Read("victim"), "a system file\n");
        EXPECT_EQ(Snapshot(dir.Path("shared")), before);
    }
    // A link of the user's own there is followed as the kernel follows it.
    TempFolder dir;
    ASSERT_EQ(::mkdir(dir.Path("shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.Path("shared").c_str(), 01777), 0);
    dir.Write("mine.txt", "old\n");
    ASSERT_EQ(::symlink(dir.Path("mine.txt").c_str(), dir.Path("shared/link").c_str()), 0);
    const CliResult r =
        RunCli({"report", "--new", "KRV", "--format", "text", "-o", dir.Path("shared/link")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(dir.Read("mine.txt"), "old\n");
}

// A backup that cannot be made stops the save: the file, the older backup and everything else in
// the folder stay as they were. A full disk at the new file's write does the same.
TEST(CliSaveIntegrity, ASaveWhoseBackupCannotBeMadeOrThatFailsChangesNothing) {
    const std::string long_stem(253, 'n');
    struct Case {
        const char* name;
        std::string file;   // the document, saved over itself
        std::string setup;  // shell words run in the folder first
        std::string limit;  // shell words the program runs under
        std::string says;
    } cases[] = {
        {"backup is a folder", "k.qcf", "rm k.BAK; mkdir k.BAK", "", "указана папка, а не файл"},
        {"backup is a pipe", "k.qcf", "rm k.BAK; mkfifo k.BAK", "", "это не обычный файл"},
        {"backup is write-protected", "k.qcf", "chmod 444 k.BAK", "", "нет прав доступа"},
        {"backup is a link to the file", "k.qcf", "rm k.BAK; ln -s k.qcf k.BAK", "",
         "другое имя самого файла"},
        {"backup is a hard link of the file", "k.qcf", "rm k.BAK; ln k.qcf k.BAK", "",
         "другое имя самого файла"},
        {"no room for the backup's name", long_stem + ".q", "", "", "слишком длинное имя"},
        {"full disk at the new file", "k.qcf", "", "trap '' XFSZ; ulimit -f 2",
         "Невозможно сохранить файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.Write(c.file, kSmallKrv);
        dir.Write("k.BAK", "an older backup");
        if (!c.setup.empty()) {
            ASSERT_EQ(std::system(("cd '" + dir.Path("") + "' && " + c.setup).c_str()), 0);
        }
        const auto before = Snapshot(dir.Path(""));
        const CliResult r = RunCliAfter(c.limit, {"set", dir.Path(c.file), "MasterCode=4321"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Файл на диске не изменён."), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(dir.Path("")), before);
    }
    // The document being saved under another name is never given up for the target's backup.
    TempFolder dir;
    dir.Write("t.BAK", kSmallKrv);
    dir.Write("t.qcf", "[DEVICES]\r\nName=old target\r\n");
    const auto before = Snapshot(dir.Path(""));
    const CliResult r = RunCli({"set", dir.Path("t.BAK"), "-o", dir.Path("t.qcf"), "Addr=2"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("документ, из которого сохраняются данные"), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(dir.Path("")), before);
}

// The files of one export land together or not at all, whichever step fails.
TEST(CliSaveIntegrity, TheFilesOfOneExportLandTogetherOrNotAtAll) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    for (const char* fault :
         {"inject=rename,renameat2:error=EIO:when=2", "inject=write,pwrite64:error=ENOSPC:when=2",
          "inject=fsync:error=EIO:when=2"}) {
        SCOPED_TRACE(fault);
        TempFolder dir;
        ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
        dir.Write("f.hex", "old flash\n");
        dir.Write("e.hex", "old eeprom\n");
        const auto before = Snapshot(dir.Path(""));
        RunCliWithFault(fault, {"export-hex", dir.Path("k.qcf"), "--flash", dir.Path("f.hex"),
                                "--eeprom", dir.Path("e.hex")});
        EXPECT_EQ(Snapshot(dir.Path("")), before);
    }
}

// A file with several names is edited through any of them, and every name sees the edit; it is
// never the input of an output of its own.
TEST(CliSaveIntegrity, AnEditThroughAnyNameOfAFileReachesEveryName) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"set through the other name", {"set", "@variant.qcf", "MasterCode=4321"}},
        {"set onto the other name", {"set", "@site.qcf", "-o", "@variant.qcf", "MasterCode=4321"}},
        {"resave onto the other name", {"resave", "@site.qcf", "-o", "@variant.qcf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        dir.Write("site.qcf", kSmallKrv + "Foreign=kept\r\n");
        ASSERT_EQ(::link(dir.Path("site.qcf").c_str(), dir.Path("variant.qcf").c_str()), 0);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(a[0] == '@' ? dir.Path(a.substr(1)) : a);
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        struct stat site {};
        struct stat variant {};
        ASSERT_EQ(::stat(dir.Path("site.qcf").c_str(), &site), 0);
        ASSERT_EQ(::stat(dir.Path("variant.qcf").c_str(), &variant), 0);
        EXPECT_EQ(site.st_ino, variant.st_ino);
        EXPECT_EQ(site.st_nlink, 2u);
        const std::string saved = dir.Read("site.qcf");
        EXPECT_NE(saved.find("Foreign=kept"), std::string::npos) << saved;
        if (c.args[0] == "set") {
            EXPECT_NE(saved.find("$00FE=67\r\n$00FF=33"), std::string::npos) << saved;
        }
    }
    {
        // A write in place that fails half way puts the old bytes back under every name.
        TempFolder dir;
        dir.Write("site.qcf", kSmallKrv);
        ASSERT_EQ(::link(dir.Path("site.qcf").c_str(), dir.Path("variant.qcf").c_str()), 0);
        const auto before = Snapshot(dir.Path(""));
        const CliResult r = RunCliAfter("trap '' XFSZ; ulimit -f 2",
                                        {"set", dir.Path("variant.qcf"), "MasterCode=4321"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(Snapshot(dir.Path("")), before);
    }
    TempFolder dir;
    ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("site.qcf")}).exit_code, 0);
    ASSERT_EQ(::link(dir.Path("site.qcf").c_str(), dir.Path("variant.qcf").c_str()), 0);
    const CliResult r =
        RunCli({"report", dir.Path("site.qcf"), "--format", "text", "-o", dir.Path("variant.qcf")});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("это читаемый документ"), std::string::npos) << r.err;
}

// Only our own leftovers are cleared: a user's file named like them is never touched.
TEST(CliSaveIntegrity, OnlyOurOwnLeftoversAreCleared) {
    TempFolder dir;
    // A process number that is free now: a child that has come and gone.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    // Ours: named for the file's own identity.
    auto ours = [&](const std::string& tag) {
        const std::string made = dir.Write("made-" + tag, "half a file");
        struct stat st {};
        ::stat(made.c_str(), &st);
        const std::string name =
            vertanum::config::OurTemporaryName(child, tag, st.st_dev, st.st_ino);
        ::rename(made.c_str(), dir.Path(name).c_str());
        return name;
    };
    struct Leftover {
        std::string name;
        int minutes_old;
        bool cleared;
    } leftovers[] = {
        {ours("abandoned1"), 2, true},                        // its program is gone
        {ours("justnow1"), 0, false},                         // may be another machine's save
        {".vertanum-" + gone + "-abandon1.tmp", 120, false},  // a user's, only named like ours
        {".vertanum-" + gone + "-abandon1-0123456789ab.tmp", 120, false},
        {"notes-" + gone + ".tmp", 120, false},
    };
    for (const auto& l : leftovers) {
        if (!dir.Exists(l.name)) dir.Write(l.name, "a user's notes");
        const timespec when[2] = {{::time(nullptr) - l.minutes_old * 60, 0},
                                  {::time(nullptr) - l.minutes_old * 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.Path(l.name).c_str(), when, 0), 0);
    }
    // A copy of our leftover is the user's file: its identity is not the name's.
    ASSERT_EQ(
        std::system(("cp -p '" + dir.Path(leftovers[0].name) + "' '" + dir.Path("copy") +
                     "' && mv '" + dir.Path(leftovers[0].name) + "' '" + dir.Path("moved") +
                     "' && mv '" + dir.Path("copy") + "' '" + dir.Path(leftovers[0].name) + "'")
                        .c_str()),
        0);
    ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
    EXPECT_TRUE(dir.Exists(leftovers[0].name)) << "a copy is not ours";
    ASSERT_EQ(::rename(dir.Path("moved").c_str(), dir.Path(leftovers[0].name).c_str()), 0);
    ASSERT_EQ(RunCli({"resave", dir.Path("k.qcf")}).exit_code, 0);
    for (const auto& l : leftovers) EXPECT_EQ(dir.Exists(l.name), !l.cleared) << l.name;
}

// Every output made from a private document is as private: a file saved under another name, and
// an output written in place over a file with several names (every name of it then private).
TEST(CliSaveIntegrity, EveryOutputOfAPrivateDocumentIsAsPrivateWhereverItLands) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "@" stands for the folder
        bool two_names;                 // the output is there already, with a second name
    } cases[] = {
        {"set -o", {"set", "@k.qcf", "-o", "@out", "Addr=2"}, false},
        {"resave -o", {"resave", "@k.qcf", "-o", "@out"}, false},
        {"set -o over two names", {"set", "@k.qcf", "-o", "@out", "Addr=2"}, true},
        {"report over two names", {"report", "@k.qcf", "--format", "text", "-o", "@out"}, true},
        {"trace over two names", {"program", "@k.qcf", "--port", "sim", "--trace", "@out"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
        ASSERT_EQ(::chmod(dir.Path("k.qcf").c_str(), 0600), 0);
        if (c.two_names) {
            dir.Write("out", kSmallKrv);
            ASSERT_EQ(::chmod(dir.Path("out").c_str(), 0644), 0);
            ASSERT_EQ(::link(dir.Path("out").c_str(), dir.Path("other-name").c_str()), 0);
        }
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(a[0] == '@' ? dir.Path(a.substr(1)) : a);
        const CliResult r = RunCliAfter("umask 022", args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(ModeOf(dir.Path("out")), 0600u);
        if (c.two_names) {
            EXPECT_EQ(ModeOf(dir.Path("other-name")), 0600u);
            EXPECT_EQ(dir.Read("other-name"), dir.Read("out"));
        }
    }
}

// A save killed at any system call leaves the file whole under every name: the next program of
// ours that opens it finishes the save or undoes it, and the .BAK is the previous version when
// the file is the new one, the older backup when it is the old one. A file with several names is
// written in place; one with a single name is replaced.
TEST(CliSaveIntegrity, ASaveKilledAtAnyCallIsWholeUnderEveryNameOnceTheFileIsOpenedAgain) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    TempFolder twin;
    twin.Write("k.qcf", kSmallKrv);
    ASSERT_EQ(RunCli({"set", twin.Path("k.qcf"), "MasterCode=4444"}).exit_code, 0);
    const std::string before = twin.Read("k.qcf");
    ASSERT_EQ(RunCli({"set", twin.Path("k.qcf"), "MasterCode=0101"}).exit_code, 0);
    const std::string after = twin.Read("k.qcf");
    for (const bool two_names : {true, false}) {
        for (const char* call :
             {"pwrite64", "ftruncate", "fsync", "linkat", "link", "rename", "unlink", "close"}) {
            for (const int when : {1, 2, 3, 4}) {
                SCOPED_TRACE(std::string(two_names ? "two names, " : "one name, ") + call + " #" +
                             std::to_string(when));
                TempFolder dir;
                dir.Write("site.qcf", before);
                dir.Write("site.BAK", "an older backup");
                ASSERT_EQ(::chmod(dir.Path("site.qcf").c_str(), 0600), 0);
                ASSERT_EQ(::chmod(dir.Path("site.BAK").c_str(), 0600), 0);
                if (two_names) {
                    ASSERT_EQ(::link(dir.Path("site.qcf").c_str(), dir.Path("variant.qcf").c_str()),
                              0);
                }
                RunCliWithFault(
                    "inject=" + std::string(call) + ":signal=KILL:when=" + std::to_string(when),
                    {"set", dir.Path("site.qcf"), "MasterCode=0101"});
                ASSERT_EQ(
                    RunCli({"show", dir.Path(two_names ? "variant.qcf" : "site.qcf")}).exit_code,
                    0);
                const std::string now = dir.Read("site.qcf");
                const std::string backup = dir.Read("site.BAK");
                EXPECT_TRUE((now == after && backup == before) ||
                            (now == before && backup == "an older backup"))
                    << now.substr(0, 200) << "\n.BAK: " << backup.substr(0, 200);
                if (two_names) {
                    EXPECT_EQ(dir.Read("variant.qcf"), now);
                    struct stat st {};
                    ASSERT_EQ(::stat(dir.Path("site.qcf").c_str(), &st), 0);
                    EXPECT_EQ(st.st_nlink, 2u);
                }
                for (const auto& [name, what] : Snapshot(dir.Path(""))) {
                    EXPECT_EQ(ModeOf(dir.Path(name)) & 0077, 0u) << name;
                }
            }
        }
    }
}

// What a save leaves when it is killed is ours to clear, and only that: a temporary file that
// never got its proper name (empty, of a program that is gone) goes with the next save in its
// folder; a file only named like one, or one with something in it, stays.
TEST(CliSaveIntegrity, AnEmptyTemporaryFileOfAKilledSaveIsClearedAndNothingElse) {
    TempFolder dir;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    struct Leftover {
        std::string name;
        std::string bytes;
        int minutes_old;
        bool cleared;
    } leftovers[] = {
        {".vertanum-" + gone + "-abcdefghij012345.new", "", 2, true},
        {".vertanum-" + gone + "-abcdefghij012346.new", "", 0, false},         // may be at work
        {".vertanum-" + gone + "-abcdefghij012347.new", "notes", 120, false},  // holds something
        {".vertanum-" + gone + "-short.new", "", 120, false},                  // not our name
        {".vertanum-" + gone + "-abcdefghij012348.journal", "notes", 120, false},
    };
    for (const auto& l : leftovers) {
        dir.Write(l.name, l.bytes);
        const timespec when[2] = {{::time(nullptr) - l.minutes_old * 60, 0},
                                  {::time(nullptr) - l.minutes_old * 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.Path(l.name).c_str(), when, 0), 0);
    }
    ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
    for (const auto& l : leftovers) EXPECT_EQ(dir.Exists(l.name), !l.cleared) << l.name;
}
