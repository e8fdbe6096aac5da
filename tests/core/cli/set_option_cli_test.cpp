// --set NAME=VALUE on the document commands: edits applied in order as the grid applies them,
// never saved, and a refusal that stops the command before it does anything.
#include <gtest/gtest.h>

#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

namespace {

struct Command {
    const char* name;
    std::vector<std::string> words;  // after the document
    const char* shows_the_edit;      // in stdout or the output file
    const char* output;              // file the command writes, or "" for stdout
};

// What each command prints or writes when the KRV master code is 4321 and the address 3.
std::vector<Command> Commands(const TempFolder& dir) {
    return {
        {"show", {}, "Код мастера: 4321  [MasterCode]", ""},
        {"dump",
         {"--memory", "eeprom", "--from", "0xF0"},
         "00F0: 00 00 00 00 00 00 06 62 00 00 00 00 00 00 43 21",
         ""},
        {"report", {"--format", "text"}, "Код мастера", ""},
        {"export-hex",
         {"--flash", dir.Path("f.hex"), "--eeprom", dir.Path("e.hex")},
         ":1000F00000000000000006620000000000004321",
         "e.hex"},
        {"program", {"--port", "sim"}, "Программирование завершено", ""},
    };
}

std::string Output(const TempFolder& dir, const Command& c, const std::string& out) {
    return *c.output ? (dir.Exists(c.output) ? dir.Read(c.output) : "") : out;
}

std::vector<std::string> Words(const Command& c, const std::string& file,
                               const std::vector<std::string>& edits) {
    std::vector<std::string> words = {c.name, file};
    words.insert(words.end(), c.words.begin(), c.words.end());
    for (const auto& e : edits) {
        words.push_back("--set");
        words.push_back(e);
    }
    return words;
}

}  // namespace

TEST(CliSetOption, EveryDocumentCommandWorksOnTheEditedImagesAndSavesNothing) {
    TempFolder dir;
    const auto file = dir.Path("k.qcf");
    ASSERT_EQ(RunCli({"new", "KRV", "-o", file}).exit_code, 0);
    const std::string original = dir.Read("k.qcf");
    for (const Command& c : Commands(dir)) {
        SCOPED_TRACE(c.name);
        auto r = RunCli(Words(c, file, {"MasterCode=4321", "Addr=3"}));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(Output(dir, c, r.out).find(c.shows_the_edit), std::string::npos)
            << Output(dir, c, r.out);
        EXPECT_EQ(dir.Read("k.qcf"), original);
        EXPECT_FALSE(dir.Exists("k.BAK"));
    }
    // The report shows the edited value on the master code's line.
    auto report = RunCli({"report", file, "--format", "text", "--set", "MasterCode=4321"});
    EXPECT_NE(report.out.find("4321"), std::string::npos) << report.out;
}

TEST(CliSetOption, ARefusalPrintsTheMapsMessageExitsOneAndDoesNothingElse) {
    TempFolder dir;
    const auto file = dir.Path("k.qcf");
    ASSERT_EQ(RunCli({"new", "KRV", "-o", file}).exit_code, 0);
    for (const Command& c : Commands(dir)) {
        SCOPED_TRACE(c.name);
        // The first edit is good, the second refused: nothing of either reaches an output.
        auto r = RunCli(Words(c, file, {"MasterCode=4321", "AccessCode1=13"}));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("Проверьте правильность ввода поля.\nДанные должны быть четными."),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("правка AccessCode1=13 отклонена; ничего не сделано"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(dir.Exists("f.hex"));
        EXPECT_FALSE(dir.Exists("e.hex"));
    }
}

TEST(CliSetOption, EditsApplyInOrderAndSeeTheEditsBeforeThem) {
    // The second code repeats the first only because the first was applied before it.
    auto r =
        RunCli({"show", "--new", "KRV", "--set", "AccessCode1=0012", "--set", "AccessCode2=0012"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Коды не должны повторяться."), std::string::npos) << r.err;

    // A later edit of the same row wins.
    auto last = RunCli({"show", "--new", "KRV", "--set", "Addr=1", "--set", "Addr=4"});
    ASSERT_EQ(last.exit_code, 0) << last.err;
    EXPECT_NE(last.out.find("Адрес пульта: 4  [Addr]"), std::string::npos);
}

TEST(CliSetOption, AnEditNotOfTheFormNameEqualsValueIsAUsageError) {
    for (const char* word : {"Addr", "=3"}) {
        for (const char* command : {"show", "dump", "report", "export-hex", "program"}) {
            SCOPED_TRACE(std::string(command) + " " + word);
            auto r = RunCli({command, "--new", "KRV", "--set", word});
            EXPECT_EQ(r.exit_code, 2);
        }
    }
    EXPECT_EQ(RunCli({"show", "--new", "KRV", "--set"}).exit_code, 2);
}

// The rules an edit sets off run before the next edit: a loop made a security loop has no
// detector type to set, and a fire loop has no entry delay.
TEST(CliSetOption, TheRulesOfOneEditDecideWhatTheNextMayChange) {
    struct Case {
        std::vector<std::string> edits;
        int exit_code;
    };
    const Case cases[] = {
        {{"Naz_sl3=Охранный", "Typ_iz3=1"}, 1},
        {{"Naz_sl3=Охранный", "Zadpost3=5"}, 0},
        {{"Naz_sl3=Охранный", "Naz_sl3=Пожарный", "Zadpost3=5"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"show", "--new", "Velkar"};
        for (const auto& e : c.edits) {
            words.push_back("--set");
            words.push_back(e);
        }
        auto r = RunCli(words);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.edits.back() << "\n" << r.err;
        if (c.exit_code == 1) {
            EXPECT_NE(r.err.find("сейчас не изменяется"), std::string::npos);
        }
    }
}
