// The map of the Velkar panel with МЗАСП: three fire loops, two outputs sharing one fire mask,
// output 2's "Внимание" groups kept in its files, and the automation switches.
#include <gtest/gtest.h>

#include <tuple>

#include "framework/editor/dependency_timer.hpp"
#include "velkar_round_trip.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {

const char* const kRange30 =
    "Проверьте правильность ввода поля.\rЗначение должно быть в пределах 1-30.";
const char* const kRange60 =
    "Проверьте правильность ввода поля.\rЗначение должно быть в пределах 1-60.";

}  // namespace

TEST(VelkarPtEditor, ANewDocumentShowsTheMapWithTheFactorySettings) {
    OpenEditor open(kVelkarPTPosition);
    ASSERT_EQ(open.result, 0);
    EXPECT_EQ(open.Editor().Name, "VelkarPT");
    EXPECT_EQ(open.Rows().Count(), 65u);

    struct Case {
        const char* name;
        const char* caption;
        const char* parent;  // caption; "" at the top level
        const char* value;
    } cases[] = {
        {"Ipaddr", "Адрес в сети", "", "2"},
        {"Parameters_an_train", "Параметры шлейфов", "", ""},
        {"Typ_iz1", "Шлейф №1", "Тип пожарного извещателя", "Активный"},
        {"Typ_iz3", "Шлейф №3", "Тип пожарного извещателя", "Активный"},
        {"T_viklsl", "Длительность выключения питания пожарных шлейфов (сек.)", "Параметры шлейфов",
         "5"},
        {"Zadvklsl3", "Шлейф №3", "Время готовности извещателя к работе (сек.)", "12"},
        {"Adjusting1_on_event", "Запуск пожаротушения по событию",
         "Настройка исполнительных выходов", ""},
        {"Adjusting2_on_event", "Включение реле ПЦН \"Пожар\" и табло \"ХХХ! Уходи!\"",
         "Настройка исполнительных выходов", ""},
        {"K2_Fire", "Пожар", "Включение реле ПЦН \"Пожар\" и табло \"ХХХ! Уходи!\"", ""},
        {"Rel1_p1", "Шлейф №1", "Пожар", "1"},
        {"Rel1_p2", "Шлейф №2", "Пожар", "0"},
        {"Rel2_p1", "Шлейф №1", "Пожар", "1"},
        {"Rel2_p3", "Шлейф №3", "Пожар", "0"},
        {"Rel2_ili", "Группы событий \"Внимание\"",
         "Включение реле ПЦН \"Пожар\" и табло \"ХХХ! Уходи!\"", ""},
        {"Rel1_ili1_sl1", "Шлейф №1", "Группа №1", "0"},
        {"Rel1_ili1_sl2", "Шлейф №2", "Группа №1", "1"},
        {"Rel1_ili1_sl3", "Шлейф №3", "Группа №1", "1"},
        {"Rel2_ili4_sl3", "Шлейф №3", "Группа №4", "0"},
        {"Temporary_parameters_for_executive_output1", "Временные параметры сигнала \"Запуск ПТ\"",
         "Настройка исполнительных выходов", ""},
        {"Temporary_parameters_for_executive_output2",
         "Временные параметры ПЦН \"Пожар\", \"ХХХ! Уходи\"", "Настройка исполнительных выходов",
         ""},
        {"Zad_rel1", "Задержка сигнала \"Запуск ПТ\" (сек.)",
         "Временные параметры сигнала \"Запуск ПТ\"", "30"},
        {"Dl_rel1", "Длительность сигнала \"Запуск ПТ\" (сек.)",
         "Временные параметры сигнала \"Запуск ПТ\"", "2"},
        {"Zad_rel2", "Задержка включения (сек.)",
         "Временные параметры ПЦН \"Пожар\", \"ХХХ! Уходи\"", "Нет задержки"},
        {"Dl_rel2", "Длительность включения (сек.)",
         "Временные параметры ПЦН \"Пожар\", \"ХХХ! Уходи\"",
         "Без выключения, выключение по сбросу"},
        {"OnOffAutom", "Включение/выключение автоматики от данного прибора",
         "Управление автоматикой и световыми табло в системе", "1"},
        {"IncludeLight", "Включить световые табло от данного прибора",
         "Управление автоматикой и световыми табло в системе", "1"},
    };
    for (const auto& c : cases) {
        const Row& row = open.RowNamed(c.name);
        EXPECT_EQ(row.Caption(), c.caption) << c.name;
        EXPECT_EQ(row.Parent() ? row.Parent()->Caption() : "", c.parent) << c.name;
        EXPECT_EQ(row.Value(), c.value) << c.name;
    }
    for (const char* absent : {"Typ_iz4", "Naz_sl1", "Zadpost1", "Dl_paus1", "Nachrel1", "Adr1",
                               "Rel1_vn1", "Sp_rely4", "ModeJob"}) {
        EXPECT_EQ(open.Rows().Find(absent), nullptr) << absent;
    }
    // Progress: 20 per loop and event group, 1 for the times, 19 for the automation.
    EXPECT_EQ(open.host.positions, (std::vector<int>{0, 20, 40, 60, 80, 81, 100, 100, 0}));
}

TEST(VelkarPtEditor, EveryRowShowsEveryChoiceAfterSavingAndReopening) {
    // Both outputs follow one fire mask, as the table declares.
    EXPECT_EQ(RoundTrip(kVelkarPTPosition, RoundTripPlan{}), 1u + 3 + 1 + 3 + 2 * (3 + 12 + 2) + 2);
}

TEST(VelkarPtEditor, EncodesEachRowIntoItsBits) {
    const std::vector<StoredBytes> cases = {
        {"Ipaddr", "Автономный", {{0x2F20, 255}}},
        {"Typ_iz3", "Пассивный", {{0x2F27, 0x03}}},
        {"T_viklsl", "30", {{0x2F28, 30}}},
        {"Zadvklsl3", "60", {{0x2F2B, 60}}},
        // Either output's fire row changes the mask of both.
        {"Rel2_p1", "0", {{0x2F34, 0x10}, {0x2F3F, 0x10}}},
        {"Rel1_p3", "1", {{0x2F34, 0x15}, {0x2F3F, 0x15}}},
        {"Rel1_ili1_sl2", "0", {{0x2F3A, 0x04}}},
        {"Rel1_ili4_sl1", "1", {{0x2F3D, 0x01}}},
        {"Rel2_ili1_sl1", "1", {{0x2F74, 0x01}}},
        {"Rel2_ili4_sl3", "1", {{0x2F77, 0x04}}},
        {"Zad_rel1", "Нет задержки", {{0x2F52, 0}}},
        {"Zad_rel2", "255", {{0x2F53, 255}}},
        {"Dl_rel1", "Без выключения, выключение по сбросу", {{0x2F56, 0}}},
        {"Dl_rel2", "9", {{0x2F57, 9}}},
        {"OnOffAutom", "0", {{0x2F6E, 0x05}}},
        {"IncludeLight", "0", {{0x2F6E, 0x06}}},
        {"OnOffAutom", "x", {}},
    };
    ExpectStoresExactly(kVelkarPTPosition, cases, &TDevices::FirmwareImage);
}

TEST(VelkarPtEditor, RefusesOutOfRangeTimesAndChangesNothingOutsideItsRows) {
    OpenEditor open(kVelkarPTPosition);
    const auto before = open.Model().FirmwareImage;
    for (auto [row, text, error] : {std::tuple{"T_viklsl", "31", kRange30},
                                    {"Zadvklsl1", "0", kRange60},
                                    {"Ipaddr", "сеть", "Проверьте правильность ввода поля."}}) {
        EXPECT_EQ(open.Apply(row, text), error) << row;
        EXPECT_EQ(open.Model().FirmwareImage, before) << row;
    }
    for (const char* row : {"Typ_iz4", "Zadvklsl4", "Rel1_p4", "Rel3_p1", "Rel1_ili5_sl1",
                            "Rel1_ili1_sl4", "Rel3_ili1_sl1", "Zad_rel3", "Dl_rel3", "Dl_paus1",
                            "Naz_sl1", "Zadpost1", "Nachrel1", "Sp_rely4", "Adr1", "Rel1_vn1"}) {
        EXPECT_EQ(open.Apply(row, "1"), "") << row;
        EXPECT_EQ(open.Model().FirmwareImage, before) << row;
    }
}

TEST(VelkarPtEditor, OutputTwoFollowsTheMaskOfOutputOne) {
    TempFolder dir;
    const auto path = dir.Write("p.qcf", VelkarModelFile("VelkarPT", "$2F34=6\r\n"));
    OpenEditor open(kVelkarPTPosition, path);
    ASSERT_EQ(open.result, 0);
    EXPECT_EQ(open.Model().FirmwareImage[0x2F3F], 6);
    EXPECT_EQ(open.RowNamed("Rel2_p1").Value(), "0");
    EXPECT_EQ(open.RowNamed("Rel2_p2").Value(), "1");
    EXPECT_EQ(open.RowNamed("Rel2_p3").Value(), "1");

    ASSERT_TRUE(open.Post("Rel2_p2", "0").accepted);
    open.Model().FileName = path;
    ASSERT_EQ(open.Model().SaveConfig(), 0);
    OpenEditor reopened(kVelkarPTPosition, path);
    EXPECT_EQ(reopened.RowNamed("Rel1_p2").Value(), "0");
    EXPECT_EQ(reopened.RowNamed("Rel1_p3").Value(), "1");
}

TEST(VelkarPtEditor, OutputTwoAttentionGroupsSurviveSavingAndReopening) {
    TempFolder dir;
    const auto path = dir.Path("p.qcf");
    {
        OpenEditor open(kVelkarPTPosition);
        DependencyTimer timer;
        open.Editor().AttachTimer(&timer);
        ASSERT_TRUE(open.Post("Rel2_ili4_sl3", "1").accepted);
        ASSERT_TRUE(open.Post("Rel2_ili1_sl1", "1").accepted);
        EXPECT_FALSE(timer.Armed());
        open.Model().FileName = path;
        ASSERT_EQ(open.Model().SaveConfig(), 0);
    }
    // The sixteen keys of the model first, as before; then output 2's four groups.
    const std::string saved = dir.Read("p.qcf");
    const auto own = saved.find("$2F6E=7\r\n");
    const auto added = saved.find("$2F74=1\r\n$2F75=0\r\n$2F76=0\r\n$2F77=4\r\n");
    ASSERT_NE(own, std::string::npos);
    ASSERT_NE(added, std::string::npos);
    EXPECT_LT(own, added);

    OpenEditor reopened(kVelkarPTPosition, path);
    ASSERT_EQ(reopened.result, 0);
    EXPECT_EQ(reopened.RowNamed("Rel2_ili4_sl3").Value(), "1");
    EXPECT_EQ(reopened.RowNamed("Rel2_ili1_sl1").Value(), "1");
    EXPECT_EQ(reopened.RowNamed("Rel2_ili2_sl1").Value(), "0");

    // A file without them opens with the groups empty.
    const auto old_file = dir.Write("old.qcf", VelkarModelFile("VelkarPT", "$2F20=5\r\n"));
    OpenEditor old(kVelkarPTPosition, old_file);
    ASSERT_EQ(old.result, 0);
    EXPECT_EQ(old.RowNamed("Ipaddr").Value(), "5");
    EXPECT_EQ(old.RowNamed("Rel2_ili4_sl3").Value(), "0");
}
