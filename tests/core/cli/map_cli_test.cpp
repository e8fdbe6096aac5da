#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/run_cli.hpp"

using vertanum::testing::RunCli;

namespace {

std::size_t LineCount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n' ? 1 : 0;
    return n;
}

// The glossary line of the row `name`, without its newline; empty when the map has none.
std::string LineOf(const std::string& glossary, const std::string& name) {
    std::istringstream lines(glossary);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(name + "\t")) return line;
    }
    return {};
}

}  // namespace

TEST(CliMap, GivesEachRowItsPlaceCodecItemsFlagsAndRules) {
    struct Case {
        const char* model;
        const char* line;
    };
    const Case cases[] = {
        {"KRV", "Partition45_32\tРаздел32\tcheck\teeprom\t0x00F3\tбит 7\tCheckBit\t-\t-\t-"},
        {"KRV", "Addr\tАдрес пульта\tpick\teeprom\t0x00F6\tдлина 2\tKrvAddress\t1..4\t-\t-"},
        {"QV710P001",
         "TimeReadyFire_sl1\tШлейф №1\tpick\tflash\t0x0086\tдлина 1\tNumber\t1..60\t-\t-"},
        {"QV710P002", "NoParam\tНет редактируемых параметров\theading\t-\t-\t-\t-\t-\t-\t-"},
        {"Velkar",
         "Naz_sl3\tШлейф №3\tpick\tflash\t0x2F26\tбит 2\tBitUnlessFirst\tОхранный | "
         "Пожарный\t-\t2"},
        {"Velkar",
         "Ipaddr\tАдрес в сети\tpick\tflash\t0x2F20\tдлина 1\tAddressOrAutonomous\t"
         "Автономный | 1..31\t-\t-"},
        {"Velkar",
         "Rel1_prz2\tНе используется\tcheck\tflash\t0x2F37\tбит 1\tCheckBit\t-\tскрыто\t-"},
        {"Dorimen",
         "Naznout2\tВыход №2\tpick\tflash\t0x0076\tбит 0\tBitItem\t"
         "Программируется на события | Электромагнитный замок или задвижка\t-\t1"},
        {"Dorimen34",
         "Addr\tАдрес прибора в системе\tpick\tflash\t0x0030\tдлина 1\tAddress\t1..31\t-\t-"},
        {"FrastovenA",
         "CaptionZone1\tRS485/1  Доримен №1, шлейф №1\ttext\tflash\t0x026C\tдлина 12\t"
         "ConsoleText\t-\t-\t-"},
        {"VelkarPT",
         "Rel2_p1\tШлейф №1\tcheck\tflash\t0x2F34\tбит 0\tSharedFireMask\t-\t"
         "тот же бит, что Rel1_p1\t-"},
        {"Dorimen",
         "Type_sl2\tШлейф №2\tpick\tflash\t0x0056\tмаска 0xAA\tLoopType\tОхранный | "
         "Пожарный активный | Охранно-пожарный пассивный | Охранно-пожарный активный | "
         "Комбинированный пожарный | Тревожный (аварийный) | Тревожно-пожарный пассивный | "
         "Тревожно-пожарный активный\t-\t1"},
        {"FrastovenN",
         "Msk1_7\tВнимание, пожар\tcheck\tflash\t0x3F8C\tбит 7\tCheckNumber\t-\t-\t-"},
        {"FrastovenN",
         "RelayMsk1\tНастройка включения выхода K1 по событию\theading\t-\t-\t-\t-\t-\t-\t-"},
    };
    for (const Case& c : cases) {
        const auto r = RunCli({"map", c.model});
        ASSERT_EQ(r.exit_code, 0) << c.model << ": " << r.err;
        const std::string line(c.line);
        EXPECT_EQ(LineOf(r.out, line.substr(0, line.find('\t'))), line) << c.model;
    }
}

TEST(CliMap, ListsAsManyRowsAsTheGridShowsForEveryModel) {
    const auto models = RunCli({"models"});
    ASSERT_EQ(models.exit_code, 0) << models.err;
    const std::size_t count = LineCount(models.out);
    ASSERT_GT(count, 0u);
    for (std::size_t position = 0; position < count; ++position) {
        const std::string model = std::to_string(position);
        const auto map = RunCli({"map", model});
        const auto shown = RunCli({"show", "--new", model});
        ASSERT_EQ(map.exit_code, 0) << model << ": " << map.err;
        ASSERT_EQ(shown.exit_code, 0) << model << ": " << shown.err;
        EXPECT_EQ(LineCount(map.out), LineCount(shown.out)) << "model " << model;
        // In the grid's order: the first row is the grid's first.
        const std::string first_name = map.out.substr(0, map.out.find('\t'));
        const std::string first_shown = shown.out.substr(0, shown.out.find('\n'));
        EXPECT_TRUE(first_shown.ends_with("[" + first_name + "]")) << "model " << model;
    }
}

TEST(CliMap, JsonGivesEveryItemAndTheNumbersOfThePlace) {
    const auto r = RunCli({"map", "Dorimen", "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("{\"name\": \"OpenLockFire\", \"caption\": \"Открыть замок при пожаре\", "
                         "\"kind\": \"check\", \"depth\": 1, \"memory\": \"flash\", "
                         "\"offset\": 118, \"bit\": 1, \"codec\": \"CheckBit\", "
                         "\"readOnly\": false, \"hidden\": false, \"switchedOff\": false, "
                         "\"rules\": 1}"),
              std::string::npos)
        << r.out.substr(0, 2000);
    const auto krv = RunCli({"map", "KRV", "--json"});
    ASSERT_EQ(krv.exit_code, 0) << krv.err;
    EXPECT_NE(krv.out.find("\"name\": \"Addr\", \"caption\": \"Адрес пульта\", \"kind\": \"pick\", "
                           "\"depth\": 0, \"memory\": \"eeprom\", \"offset\": 246, \"length\": 2, "
                           "\"codec\": \"KrvAddress\", \"items\": [\"1\", \"2\", \"3\", \"4\"], "
                           "\"listOnly\": true,"),
              std::string::npos);
    EXPECT_TRUE(krv.out.starts_with("[\n  {\"name\": \"MasterCode\""));
    EXPECT_TRUE(krv.out.ends_with("}\n]\n"));
}

TEST(CliMap, RefusesAModelItDoesNotKnowAndAMissingModelAsWrongCalls) {
    const auto unknown = RunCli({"map", "Nope"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("нет такой модели: Nope"), std::string::npos);
    EXPECT_TRUE(unknown.out.empty());
    EXPECT_EQ(RunCli({"map"}).exit_code, 2);
    EXPECT_EQ(RunCli({"map", "KRV", "Velkar"}).exit_code, 2);
    const auto help = RunCli({"map", "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Использование: vertanum-cli map MODEL [--json]\n"));
}
