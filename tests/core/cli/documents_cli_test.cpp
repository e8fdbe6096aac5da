#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/fifo_watchdog.hpp"
#include "support/run_cli.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::ReturnsWithoutWaitingOn;
using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

TEST(CliDocuments, ModelsListsEveryPositionTabSeparated) {
    auto r = RunCli({"models"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("0\tTQV710P001\tQV710P001\tQV710P001\n"), std::string::npos);
    EXPECT_NE(r.out.find("7\tTKRV\tKRV\tКРВ\n"), std::string::npos);
    EXPECT_NE(r.out.find("22\tTBUKVelkar\tZOZVelkar\tБУИК \"Велкар\""), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 23);
}

TEST(CliDocuments, NewWritesAFileThatOpensAsTheSameModel) {
    TempFolder dir;
    for (const std::string model : {"TKRV", "KRV", "7"}) {
        const auto path = dir.Path(model + ".qcf");
        auto r = RunCli({"new", model, "-o", path});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(dir.Read(model + ".qcf").starts_with("[DEVICES]\r\nName=KRV\r\nType=TKRV\r\n"));
    }
    // An existing file is never overwritten by new.
    auto again = RunCli({"new", "KRV", "-o", dir.Path("KRV.qcf")});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.err.find("уже существует"), std::string::npos);
}

TEST(CliDocuments, DumpShowsTheImageAfterLoading) {
    TempFolder dir;
    auto r = RunCli({"dump", "--new", "KRV", "--memory", "eeprom", "--from", "0xF0"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "00F0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 12 34\n");

    const auto path = dir.Write(
        "k.qcf", "[DEVICES]\r\nType=TKRV\r\n[MEMORY]\r\n$00FE=0x1F\r\n$0001=$0A\r\n$0002=300\r\n");
    r = RunCli({"dump", path, "--memory", "eeprom", "--from", "1", "--to", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0000:    0A 2C FF\n");
    r = RunCli({"dump", path, "--memory", "eeprom", "--from", "0xFE"});
    EXPECT_EQ(r.out, "00F0:                                           1F FF\n");
}

TEST(CliDocuments, RefusalsAndUsageErrorsHaveTheirExitCodes) {
    TempFolder dir;
    const auto foreign = dir.Write("f.qcf", "[DEVICES]\r\nType=TQV710\r\n");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string says;
    } cases[] = {
        {{}, 2, "Использование"},
        {{"frobnicate"}, 2, "неизвестная команда"},
        {{"dump", "--new", "KRV"}, 2, "--memory"},
        {{"dump", "--new", "KRV", "--memory", "eeprom", "--from", "zz"}, 2, "--from"},
        {{"dump", "--new", "NOSUCH", "--memory", "flash"}, 2, "нет такой модели"},
        {{"dump", "--new", "Velkar", "--memory", "eeprom"}, 1, "нет памяти eeprom"},
        {{"dump", "--new", "KRV", "--memory", "eeprom", "--from", "0x100"},
         1,
         "вне памяти (0x0000-0x00FF)"},
        {{"dump", "--new", "KRV", "--memory", "eeprom", "--from", "0x20", "--to", "0x10"},
         2,
         "--from больше адреса --to"},
        {{"dump", foreign, "--memory", "flash"}, 1, "не относится ни к одной модели"},
        {{"dump", dir.Path("missing.qcf"), "--memory", "flash"}, 1, "не найден"},
        {{"resave"}, 2, "resave"},
        {{"export-hex", "--new", "KRV"}, 2, "--flash"},
        {{"new", "KRV", "--bogus", "x"}, 2, "неизвестный параметр"},
    };
    for (const auto& c : cases) {
        auto r = RunCli(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(CliDocuments, ResaveUpdatesInPlaceAndKeepsABackup) {
    TempFolder dir;
    const std::string original = "[DEVICES]\nType=TKRV\nMine=yes\n[MEMORY]\n$00FE=0x1F\n";
    const auto path = dir.Write("k.qcf", original);
    auto r = RunCli({"resave", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.Read("k.BAK"), original);
    const auto text = dir.Read("k.qcf");
    EXPECT_TRUE(text.starts_with("[DEVICES]\nType=TKRV\nMine=yes\nName=-1\n[MEMORY]\n$00FE=31\n"))
        << text;

    // Saved elsewhere over an existing file: that file becomes the backup of the new one.
    const auto other = dir.Write("o.qcf", "old content\n");
    r = RunCli({"resave", path, "-o", other});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.Read("o.BAK"), "old content\n");
    EXPECT_TRUE(dir.Read("o.qcf").starts_with("[DEVICES]\r\nName=-1\r\nType=TKRV\r\n"));
}

TEST(CliDocuments, ExportHexWritesExactlyTheImagesThatProgrammingWrites) {
    TempFolder dir;
    auto r = RunCli({"export-hex", "--new", "KRV", "--flash", dir.Path("f.hex"), "--eeprom",
                     dir.Path("e.hex")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto flash = dir.Read("f.hex");
    const auto eeprom = dir.Read("e.hex");
    // 4096 flash bytes and 256 EEPROM bytes, 16 a record, then the end record.
    EXPECT_EQ(std::count(flash.begin(), flash.end(), '\n'), 4096 / 16 + 1);
    EXPECT_EQ(std::count(eeprom.begin(), eeprom.end(), '\n'), 256 / 16 + 1);
    EXPECT_NE(eeprom.find(":1000F00000000000000000000000000000001234BA"), std::string::npos)
        << eeprom;
    r = RunCli({"export-hex", "--new", "Velkar", "--flash", dir.Path("v.hex"), "--eeprom",
                dir.Path("ve.hex")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.Exists("v.hex"));
}

namespace {

// What a path is on the disk, so a test can tell that nothing about it changed.
std::string Fingerprint(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "missing";
    return std::to_string(st.st_mode) + "/" + std::to_string(st.st_ino) + "/" +
           std::to_string(st.st_size);
}

}  // namespace

TEST(CliDocuments, ASaveOverAnythingButAWritableFileIsRefusedAndChangesNothing) {
    TempFolder dir;
    const auto source = dir.Write("k.qcf", "[DEVICES]\r\nType=TKRV\r\n");
    ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.Path("pipe.hex").c_str(), 0644), 0);
    dir.Write("protected.qcf", "[DEVICES]\r\nName=mine\r\n");
    ASSERT_EQ(chmod(dir.Path("protected.qcf").c_str(), 0444), 0);
    struct Case {
        std::vector<std::string> args;
        std::string target;
        std::string reason;
    } cases[] = {
        {{"resave", source, "-o", dir.Path("folder")}, "folder", "указана папка, а не файл"},
        {{"resave", source, "-o", dir.Path("protected.qcf")}, "protected.qcf", "нет прав доступа"},
        {{"set", source, "-o", dir.Path("folder"), "MasterCode=77"}, "folder", "указана папка"},
        {{"export-hex", "--new", "KRV", "--flash", dir.Path("pipe.hex")},
         "pipe.hex",
         "это не обычный файл"},
        {{"report", "--new", "KRV", "--format", "text", "-o", dir.Path("folder")},
         "folder",
         "указана папка"},
    };
    const std::string listing = dir.Listing();
    for (const auto& c : cases) {
        const std::string before = Fingerprint(dir.Path(c.target));
        auto r = RunCli(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.args[0] << " " << c.target;
        EXPECT_NE(r.err.find("Невозможно сохранить файл " + dir.Path(c.target) + ": " + c.reason),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(Fingerprint(dir.Path(c.target)), before) << c.target;
        EXPECT_EQ(dir.Listing(), listing) << c.target;  // no .BAK, no temporary file
    }
    EXPECT_EQ(dir.Read("protected.qcf"), "[DEVICES]\r\nName=mine\r\n");
    EXPECT_EQ(dir.Read("k.qcf"), "[DEVICES]\r\nType=TKRV\r\n");
}

TEST(CliDocuments, AFileThatCannotBeReadIsRefusedWithItsOwnReason) {
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.Path("folder.qcf").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.Path("pipe.qcf").c_str(), 0644), 0);
    // Past the size limit, however much of it looks like a configuration file.
    std::string big = "[DEVICES]\r\nType=TKRV\r\n";
    big.resize(1024 * 1024 + 1, '\n');
    dir.Write("big.qcf", big);
    dir.Write("locked.qcf", "[DEVICES]\r\nType=TKRV\r\n");
    ASSERT_EQ(chmod(dir.Path("locked.qcf").c_str(), 0), 0);
    struct Case {
        std::string name;
        std::string reason;
    } cases[] = {
        {"folder.qcf",
         "Невозможно прочитать файл " + dir.Path("folder.qcf") + ": указана папка, а не файл"},
        {"pipe.qcf", "Невозможно прочитать файл " + dir.Path("pipe.qcf") + ": это не обычный файл"},
        {"big.qcf", "Файл " + dir.Path("big.qcf") + " слишком велик (больше 1 МБ)."},
        {"locked.qcf", "Невозможно открыть файл " + dir.Path("locked.qcf") + ": нет прав доступа"},
    };
    for (const auto& c : cases) {
        // root reads any file whatever its permissions.
        if (c.name == "locked.qcf" && geteuid() == 0) continue;
        for (const std::string command : {"dump", "resave"}) {
            std::vector<std::string> args = {command, dir.Path(c.name)};
            if (command == "dump") args.insert(args.end(), {"--memory", "eeprom"});
            vertanum::testing::CliResult r;
            EXPECT_TRUE(ReturnsWithoutWaitingOn(dir.Path("pipe.qcf"), [&] { r = RunCli(args); }))
                << command << " " << c.name;
            EXPECT_EQ(r.exit_code, 1) << command << " " << c.name;
            EXPECT_EQ(r.err, "ошибка: " + c.reason + "\n") << command << " " << c.name;
        }
    }
    EXPECT_EQ(dir.Listing(), "big.qcf folder.qcf locked.qcf pipe.qcf");
    EXPECT_EQ(dir.Read("big.qcf"), big);
}

TEST(CliDocuments, ResaveOverAnotherFileReplacesItWholeAndKeepsItsLinkAndPermissions) {
    TempFolder dir;
    const auto source = dir.Write("k.qcf", "[DEVICES]\r\nType=TKRV\r\n");
    const std::string old = "[DEVICES]\r\nName=other\r\nMine=not kept\r\n";
    dir.Write("real.qcf", old);
    ASSERT_EQ(chmod(dir.Path("real.qcf").c_str(), 0600), 0);
    ASSERT_EQ(symlink("real.qcf", dir.Path("link.qcf").c_str()), 0);
    auto r = RunCli({"resave", source, "-o", dir.Path("link.qcf")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Replaced in one step: the link still leads to the file, which keeps its permissions.
    struct stat st {};
    ASSERT_EQ(lstat(dir.Path("link.qcf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(dir.Path("real.qcf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string saved = dir.Read("real.qcf");
    EXPECT_TRUE(saved.starts_with("[DEVICES]\r\nName=-1\r\nType=TKRV\r\n")) << saved;
    EXPECT_EQ(saved.find("Mine"), std::string::npos);  // a whole new file, as Save As writes
    EXPECT_EQ(dir.Read("link.BAK"), old);
    EXPECT_EQ(dir.Listing(), "k.qcf link.BAK link.qcf real.qcf");
}

TEST(CliDocuments, TheUsersFirmwareFolderIsNotSeenByTheTests) {
    // A maker's image where the user's firmware folder would be: the tests must not see it.
    TempFolder data;
    ASSERT_EQ(mkdir(data.Path("vertanum").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(data.Path("vertanum/firmware").c_str(), 0755), 0);
    data.Write("vertanum/firmware/KRVEEP", std::string(256, '\xAA'));
    // Even with nothing set for the folder, as when the tests are run by hand.
    vertanum::testing::ScopedEnvironment xdg("XDG_DATA_HOME", data.Path("").c_str());
    vertanum::testing::ScopedEnvironment folder("VERTANUM_FIRMWARE_DIR", nullptr);
    auto r = RunCli({"dump", "--new", "KRV", "--memory", "eeprom", "--from", "0xF0"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "00F0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 12 34\n");
}
