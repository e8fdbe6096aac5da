// Every file a command writes is written the safe way: never over the document it reads, never
// twice under one name, never over a write-protected file, and whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/file_size_limit.hpp"
#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliResult;
using vertanum::testing::RunCli;
using vertanum::testing::RunCliAfter;
using vertanum::testing::TempFolder;

namespace {

// Every file in the folder with its permissions and (the hash of) its bytes, so a test can tell
// that nothing changed, appeared or was left behind. What a folder holds, by name.
std::string FolderListing(const std::string& path) {
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(path)) {
        names += e.path().filename().string() + " ";
    }
    return names;
}

std::map<std::string, std::string> Snapshot(const TempFolder& dir) {
    std::map<std::string, std::string> files;
    std::string names = dir.Listing();
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find(' ', start);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        struct stat st {};
        ::lstat(dir.Path(name).c_str(), &st);
        const std::string content =
            S_ISDIR(st.st_mode) ? FolderListing(dir.Path(name)) : dir.Read(name);
        files[name] = std::to_string(st.st_mode) + ":" + std::to_string(content.size()) + ":" +
                      std::to_string(std::hash<std::string>{}(content));
        start = end + 1;
    }
    return files;
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // "@name" stands for the path of that file in the folder
    std::string setup;              // shell words run first
    int exit_code;
    std::string says;
    bool programs = false;  // the device is programmed all the same
};

std::vector<std::string> Expand(const TempFolder& dir, const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(a.starts_with("@") ? dir.Path(a.substr(1)) : a);
    return out;
}

}  // namespace

TEST(CliOutputSafety, NoOutputReplacesTheDocumentOrAnotherOutputOrAProtectedFileOrLandsHalf) {
    const std::string full = vertanum::testing::kShellFileSizeLimit;
    const Refusal cases[] = {
        // The document being read is never an output, however the name is spelt.
        {"report over its document",
         {"report", "@k.qcf", "--format", "text", "-o", "@k.qcf"},
         "",
         2,
         "это читаемый документ"},
        {"trace over its document",
         {"program", "@k.qcf", "--port", "sim", "--trace", "@./k.qcf"},
         "",
         2,
         "это читаемый документ"},
        {"flash over its document",
         {"export-hex", "@k.qcf", "--flash", "@link.qcf"},
         "",
         2,
         "это читаемый документ"},
        {"EEPROM over its document",
         {"export-hex", "@k.qcf", "--flash", "@f.hex", "--eeprom", "@k.qcf"},
         "",
         2,
         "это читаемый документ"},
        // Two outputs of one command never share a file.
        {"flash and EEPROM in one file",
         {"export-hex", "@k.qcf", "--flash", "@old.hex", "--eeprom", "@./old.hex"},
         "",
         2,
         "--flash и --eeprom указывают один файл"},
        // A write-protected file stays, also for root.
        {"report over a protected file",
         {"report", "@k.qcf", "--format", "text", "-o", "@protected.txt"},
         "",
         1,
         "нет прав доступа"},
        {"hex over a protected file",
         {"export-hex", "--new", "KRV", "--flash", "@protected.txt"},
         "",
         1,
         "нет прав доступа"},
        {"trace over a protected file",
         {"program", "--new", "KRV", "--port", "sim", "--trace", "@protected.txt"},
         "",
         1,
         "нет прав доступа"},
        // A disk that fills up mid-write leaves every old file whole and no half new one.
        {"report on a full disk",
         {"report", "@k.qcf", "--format", "text", "-o", "@old.txt"},
         full,
         1,
         "Невозможно сохранить файл"},
        {"hex on a full disk",
         {"export-hex", "@k.qcf", "--flash", "@old.hex"},
         full,
         1,
         "Невозможно сохранить файл"},
        // A trace that would not fit is found before the device is touched.
        {"trace on a full disk",
         {"program", "@k.qcf", "--port", "sim", "--trace", "@old.txt"},
         full,
         1,
         "программирование не начато"},
        {"set on a full disk", {"set", "@k.qcf", "MasterCode=77"}, full, 1, "Невозможно сохранить"},
        {"resave elsewhere on a full disk",
         {"resave", "@k.qcf", "-o", "@other.qcf"},
         full,
         1,
         "Невозможно сохранить"},
        // A trace that cannot be written is refused before the device is touched.
        {"trace into a missing folder",
         {"program", "@k.qcf", "--port", "sim", "--trace", "@missing/trace.txt"},
         "",
         1,
         "программирование не начато"},
        {"trace onto a folder",
         {"program", "@k.qcf", "--port", "sim", "--trace", "@folder"},
         "",
         1,
         "указана папка, а не файл"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
        ASSERT_EQ(::symlink("k.qcf", dir.Path("link.qcf").c_str()), 0);
        dir.Write("old.hex", "old hex\n");
        dir.Write("old.txt", "old text\n");
        // Larger than the full disk allows, so that no backup of it fits either.
        dir.Write("other.qcf", "[DEVICES]\r\nName=other\r\n" + std::string(4096, ';') + "\r\n");
        dir.Write("protected.txt", "mine\n");
        ASSERT_EQ(::chmod(dir.Path("protected.txt").c_str(), 0444), 0);
        ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
        const auto before = Snapshot(dir);

        const CliResult r = RunCliAfter(c.setup, Expand(dir, c.args));
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Nothing was programmed, written, moved or left behind.
        EXPECT_EQ(r.out.find("Программирование завершено") != std::string::npos, c.programs)
            << r.out;
        EXPECT_EQ(Snapshot(dir), before) << dir.Listing();
    }
}

TEST(CliOutputSafety, AResultThatCannotBeShownSaysSo) {
    TempFolder dir;
    const std::string command = vertanum::testing::CliCommand({"show", "--new", "KRV"}) +
                                " >/dev/full 2>" + dir.Path("err");
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(dir.Read("err").find("не удалось вывести результат: на диске нет места"),
              std::string::npos)
        << dir.Read("err");
}

TEST(CliOutputSafety, AFileWithTheLongestNameThatCanBeReadCanBeSaved) {
    TempFolder dir;
    for (const std::size_t length : {245u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'k') + ".qcf";
        ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path(name)}).exit_code, 0);
        const std::string before = dir.Read(name);
        auto r = RunCli({"set", dir.Path(name), "MasterCode=77"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(dir.Read(name), before);
        EXPECT_EQ(dir.Read(std::string(length - 4, 'k') + ".BAK"), before);
        r = RunCli({"report", dir.Path(name), "--format", "text", "-o", dir.Path(name + "x")});
        EXPECT_EQ(r.exit_code, length < 255 ? 0 : 1) << r.err;  // 256 bytes is past any name
    }
}

TEST(CliOutputSafety, EveryCommandHasHelpAndAnUnknownModelIsAUsageError) {
    TempFolder dir;
    const std::vector<std::string> commands = {"models", "new", "dump",   "resave", "export-hex",
                                               "show",   "set", "report", "program"};
    for (const auto& command : commands) {
        for (const std::string help : {"--help", "-h"}) {
            auto r = RunCli({command, help});
            EXPECT_EQ(r.exit_code, 0) << command << " " << help << "\n" << r.err;
            EXPECT_TRUE(r.out.starts_with("Использование: vertanum-cli " + command))
                << command << "\n"
                << r.out;
        }
    }
    const std::vector<std::vector<std::string>> calls = {
        {"new", "NOSUCH", "-o", dir.Path("n.qcf")},
        {"dump", "--new", "NOSUCH", "--memory", "flash"},
        {"show", "--new", "NOSUCH"},
        {"set", "--new", "NOSUCH", "-o", dir.Path("n.qcf"), "Addr=1"},
        {"report", "--new", "NOSUCH", "--format", "text"},
        {"export-hex", "--new", "NOSUCH", "--flash", dir.Path("n.hex")},
        {"program", "--new", "NOSUCH", "--port", "sim"},
    };
    for (const auto& call : calls) {
        auto r = RunCli(call);
        EXPECT_EQ(r.exit_code, 2) << call[0] << "\n" << r.err;
        EXPECT_NE(r.err.find("нет такой модели: NOSUCH"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.Listing(), "");
}

TEST(CliOutputSafety, ALogGetsOneLineForEachStageAndNoBar) {
    auto r = RunCli({"program", "--new", "QIREL", "--port", "sim"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "Программирование\nПроверка\n");
}

// What program --help says each sequence cannot meet is what the runs show: those faults leave
// the outcome as it is (with a warning), the others end in the sequence's failure.
TEST(CliOutputSafety, ProgramHelpSaysWhichFaultsEachSequenceCanMeet) {
    const std::string help = RunCli({"program", "--help"}).out;
    for (const char* line :
         {"  QV710, DORIMEN (ATmega8): все опции меняют исход\n",
          "  KRV (AT90LS4433): старшего байта fuse-битов нет; не меняют исход: wrong-fuse-high\n",
          "  Velkar, ZOZVelkar (AT89S53): сигнатура не читается, fuse- и lock-биты обратно не\n"
          "      читаются, EEPROM нет; не меняют исход: signature=, wrong-fuse, wrong-fuse-high,\n"
          "      wrong-lock; stuck-eeprom неприменима\n"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
    struct Run {
        const char* model;
        const char* fault;
        bool met;
    } runs[] = {
        {"KRV", "wrong-fuse", true},           {"KRV", "wrong-lock", true},
        {"KRV", "wrong-fuse-high", false},     {"FrastovenA", "wrong-lock", true},
        {"Velkar", "signature=1E9307", false}, {"Velkar", "wrong-lock", false},
        {"KRV", "signature=1E9307", true},     {"QIREL", "wrong-fuse", true},
        {"DORIMEN", "wrong-fuse-high", true},  {"QV710P001", "wrong-lock", true},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.model) + " " + run.fault);
        auto r = RunCli({"program", "--new", run.model, "--port", std::string("sim:") + run.fault});
        EXPECT_EQ(r.exit_code, run.met ? 1 : 0) << r.err;
        EXPECT_EQ(r.err.find("исход не изменится: " + std::string(run.fault)) != std::string::npos,
                  !run.met)
            << r.err;
    }
}
