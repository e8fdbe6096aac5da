// The .BAK a save keeps: as private as the file it keeps, owned by the same user, never written
// through a link, and never at the cost of the file itself or of the document being saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/file_owner.hpp"
#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliResult;
using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

using vertanum::testing::Owner;
using vertanum::testing::OwnerOf;

namespace {

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A user and group that are not the one running the tests.
constexpr uid_t kOtherUser = 4321;
constexpr gid_t kOtherGroup = 4321;

}  // namespace

TEST(CliBackup, TheNewFileAndItsBackupKeepTheOriginalsPermissionsAndOwner) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::vector<std::string> words;  // after the command and the file
        const char* command;
    } cases[] = {
        {"set over its own file", {"MasterCode=77"}, "set"},
        {"resave over its own file", {}, "resave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir.Path("secret.qcf");
        ASSERT_EQ(RunCli({"new", "KRV", "-o", path}).exit_code, 0);
        const std::string original = dir.Read("secret.qcf");
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        // An older backup that anyone could read is replaced by a private one.
        dir.Write("secret.BAK", "an older backup");
        ASSERT_EQ(::chmod(dir.Path("secret.BAK").c_str(), 0644), 0);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
        }
        const Owner before = OwnerOf(path);

        std::vector<std::string> args = {c.command, path};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(OwnerOf(path), before);
        EXPECT_EQ(OwnerOf(dir.Path("secret.BAK")), before);
        EXPECT_EQ(dir.Read("secret.BAK"), original);
        EXPECT_EQ(dir.Listing(), "secret.BAK secret.qcf");
    }
}

TEST(CliBackup, ABackupNeverWritesThroughALinkNorCostsTheFileOrTheDocument) {
    struct Case {
        const char* name;
        std::string source;  // the document read
        std::string target;  // the file saved, or "" for the document itself
        bool backup_made;
    } cases[] = {
        // The link is replaced by the backup; the file it led to stays as it was.
        {"backup that is a link to another file", "k.qcf", "", true},
        {"backup that is a link to nowhere", "k.qcf", "", true},
        // A file named like its own backup is saved without one, and never lost.
        {"target whose name is its backup's", "k.BAK", "", false},
        {"save as onto a file named .BAK", "k.qcf", "t.BAK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path(c.source)}).exit_code, 0);
        const std::string document = dir.Read(c.source);
        dir.Write("victim.txt", "someone else's file\n");
        dir.Write("t.qcf", "[DEVICES]\r\nName=old target\r\n");
        dir.Write("t.BAK", c.source == "t.BAK" ? document : "[DEVICES]\r\nName=old backup\r\n");
        const std::string target = c.target.empty() ? c.source : c.target;
        const std::string backup = target.substr(0, target.rfind('.')) + ".BAK";
        const std::string replaced = dir.Read(target);
        if (std::string(c.name).find("link") != std::string::npos) {
            ::unlink(dir.Path(backup).c_str());
            const char* to = std::string(c.name).find("nowhere") != std::string::npos
                                 ? "missing/nothing.txt"
                                 : "victim.txt";
            ASSERT_EQ(::symlink(to, dir.Path(backup).c_str()), 0);
        }

        std::vector<std::string> args = {"set", dir.Path(c.source), "MasterCode=77"};
        if (!c.target.empty()) args.insert(args.end(), {"-o", dir.Path(c.target)});
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(dir.Read("victim.txt"), "someone else's file\n");
        const std::string saved = dir.Read(target);
        EXPECT_NE(saved.find("Type=TKRV"), std::string::npos) << saved;
        EXPECT_NE(saved, replaced);
        if (c.backup_made) {
            EXPECT_FALSE(IsLink(dir.Path(backup)));
            EXPECT_EQ(dir.Read(backup), replaced);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find("Невозможно создать backup файл."), std::string::npos) << r.err;
        }
        if (c.source != target) {
            EXPECT_EQ(dir.Read(c.source), document);
        }
    }
}
