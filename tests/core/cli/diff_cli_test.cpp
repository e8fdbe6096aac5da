// vertanum-cli diff: what differs between two documents of one model, with the exit codes of diff
// (0 the same, 1 different, 2 a wrong call or any trouble, never taken for a difference).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliCommand;
using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

namespace {

// Two files of `model`: a.qcf new, b.qcf with `edits` saved.
void MakePair(const TempFolder& dir, const std::string& model, std::vector<std::string> edits) {
    ASSERT_EQ(RunCli({"new", model, "-o", dir.Path("a.qcf")}).exit_code, 0);
    if (edits.empty()) {
        dir.Write("b.qcf", dir.Read("a.qcf"));
        return;
    }
    std::vector<std::string> set = {"set", dir.Path("a.qcf"), "-o", dir.Path("b.qcf")};
    set.insert(set.end(), edits.begin(), edits.end());
    const auto r = RunCli(set);
    ASSERT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace

TEST(CliDiff, EachPairGivesItsDifferencesAndExitCode) {
    const struct {
        const char* model;
        std::vector<std::string> edits;  // saved in B
        std::vector<std::string> more;   // more words of the call
        int exit_code;
        std::vector<const char*> says;  // in this order
    } cases[] = {
        {"KRV", {}, {}, 0, {"Документы совпадают."}},
        {"QIREL", {}, {}, 0, {"Документы совпадают."}},
        {"KRV",
         {"MasterCode=4321"},
         {},
         1,
         {"Различаются параметры (1):", "\n  Код мастера  [MasterCode]", "A: 1234", "B: 4321"}},
        {"QV710P001", {"TimeResetFire=5"}, {}, 1, {"[TimeResetFire]", "A: 3", "B: 5"}},
        {"FrastovenA", {"Abon1=Доримен"}, {}, 1, {"[Abon1]", "A: Нет", "B: Доримен"}},
        {"Velkar",
         {"Naz_sl1=Охранный"},
         {},
         1,
         {"Различаются параметры (5):", "[Naz_sl1]", "[Typ_iz1]", "A: Пассивный",
          "B: (отключено)"}},
        {"DORIMEN", {"Type_sl1=Пожарный активный"}, {}, 1, {"[Type_sl1]", "[Replay_sl1]"}},
        // The same edit made to A on the command line: nothing differs any more.
        {"Velkar", {"Naz_sl1=Охранный"}, {"--set", "Naz_sl1=Охранный"}, 0, {"совпадают"}},
        {"KRV", {"MasterCode=4321"}, {"--set", "MasterCode=4321"}, 0, {"совпадают"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.edits.empty() ? "" : " " + c.edits[0]));
        TempFolder dir;
        MakePair(dir, c.model, c.edits);
        std::vector<std::string> words = {"diff", dir.Path("a.qcf"), dir.Path("b.qcf")};
        words.insert(words.end(), c.more.begin(), c.more.end());
        const auto r = RunCli(words);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        std::size_t at = 0;
        for (const char* said : c.says) {
            at = r.out.find(said, at);
            EXPECT_NE(at, std::string::npos) << said << "\n" << r.out;
        }
    }
}

TEST(CliDiff, BytesNoRowShowsAndKeysNoModelOwnsAreListed) {
    TempFolder dir;
    MakePair(dir, "KRV", {});
    std::string b = dir.Read("b.qcf");
    b.replace(b.find("$00F7=0"), 7, "$00F7=9");
    dir.Write("b.qcf", b + "[Extra]\r\nNote=x\r\n");
    const auto r = RunCli({"diff", dir.Path("a.qcf"), dir.Path("b.qcf")});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find("Различаются байты образов, которых не показывает ни один параметр (1):\n"
                         "  EEPROM 0x00F7 (байт: 1)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  [Extra] Note\n      A: нет\n      B: «x»\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Различаются параметры"), std::string::npos) << r.out;

    const auto json = RunCli({"diff", dir.Path("a.qcf"), dir.Path("b.qcf"), "--json"});
    EXPECT_EQ(json.exit_code, 1) << json.err;
    EXPECT_EQ(json.out,
              "{\n  \"same\": false,\n  \"model\": \"TKRV\",\n  \"rows\": [],\n"
              "  \"bytes\": [\n    {\"memory\": \"EEPROM\", \"first\": 247, \"last\": 247}\n  ],\n"
              "  \"keys\": [\n    {\"section\": \"Extra\", \"key\": \"Note\", \"a\": null, "
              "\"b\": \"x\"}\n  ]\n}\n");
}

TEST(CliDiff, JsonNamesEachRowWithItsPathAndBothValues) {
    TempFolder dir;
    MakePair(dir, "KRV", {"MasterCode=4321"});
    const auto r = RunCli({"diff", dir.Path("a.qcf"), dir.Path("b.qcf"), "--json"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find("{\"name\": \"MasterCode\", \"path\": \"Код мастера\", "
                         "\"a\": \"1234\", \"b\": \"4321\"}"),
              std::string::npos)
        << r.out;
    const auto same = RunCli({"diff", dir.Path("b.qcf"), dir.Path("b.qcf"), "--json"});
    EXPECT_EQ(same.exit_code, 0) << same.err;
    EXPECT_NE(same.out.find("\"same\": true"), std::string::npos) << same.out;
}

TEST(CliDiff, EveryTroubleIsTwoAndNeverADifference) {
    TempFolder dir;
    ASSERT_EQ(RunCli({"new", "KRV", "-o", dir.Path("k.qcf")}).exit_code, 0);
    ASSERT_EQ(RunCli({"new", "Velkar", "-o", dir.Path("v.qcf")}).exit_code, 0);
    dir.Write("junk.qcf", "[DEVICES]\r\nType=TNothing\r\n");
    const struct {
        std::vector<std::string> words;
        const char* says;
    } cases[] = {
        {{"diff", dir.Path("k.qcf"), dir.Path("v.qcf")},
         "документы разных моделей не сравниваются"},
        {{"diff", dir.Path("k.qcf")}, "нужно vertanum-cli diff A.qcf B.qcf"},
        {{"diff", dir.Path("k.qcf"), dir.Path("k.qcf"), dir.Path("k.qcf")},
         "нужно vertanum-cli diff A.qcf B.qcf"},
        {{"diff", dir.Path("k.qcf"), dir.Path("k.qcf"), "--bogus"}, "неизвестный параметр"},
        {{"diff", dir.Path("k.qcf"), dir.Path("gone.qcf")}, "не найден"},
        {{"diff", dir.Path("junk.qcf"), dir.Path("k.qcf")}, "не относится ни к одной модели"},
        {{"diff", dir.Path("k.qcf"), dir.Path("k.qcf"), "--set", "AccessCode1=13"},
         "отклонена; ничего не сравнивалось"},
        {{"diff", dir.Path("k.qcf"), dir.Path("k.qcf"), "--set", "novalue"},
         "--set ждёт правку вида NAME=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.size() > 3 ? c.words[3] : c.words.back());
        const auto r = RunCli(c.words);
        EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Different models: the message names both, as the user knows them.
    const auto r = RunCli({"diff", dir.Path("k.qcf"), dir.Path("v.qcf")});
    EXPECT_NE(r.err.find("КРВ (TKRV)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Велкар (TVelkar)"), std::string::npos) << r.err;
}

TEST(CliDiff, AResultThatCannotBeWrittenIsTroubleNotADifference) {
    TempFolder dir;
    MakePair(dir, "KRV", {"MasterCode=4321"});
    for (const char* a : {"a.qcf", "b.qcf"}) {
        SCOPED_TRACE(a);
        const int status = std::system(
            (CliCommand({"diff", dir.Path(a), dir.Path("b.qcf")}) + " >/dev/full 2>/dev/null")
                .c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

TEST(CliDiff, HelpDescribesTheCommandAndItsExitCodes) {
    const auto r = RunCli({"diff", "--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(
        r.out.find("Использование: vertanum-cli diff A.qcf B.qcf [--json] [--set NAME=VALUE]…"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("0 — документы совпадают, 1 — различаются, 2 — неверный"),
              std::string::npos)
        << r.out;
    const auto top = RunCli({"--help"});
    EXPECT_NE(top.out.find("  diff A.qcf B.qcf [--json]"), std::string::npos) << top.out;
}
