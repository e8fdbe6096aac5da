// The base Velkar panel's map: its row tree, the round trip over every row, the particular
// encodings and decodings, the refusals, the rules and the special mode of К4.
#include <gtest/gtest.h>

#include "framework/editor/dependency_timer.hpp"
#include "report/report_table.hpp"
#include "velkar_round_trip.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {

const char* const kCheck = "Проверьте правильность ввода поля.";
const char* const kRange30 =
    "Проверьте правильность ввода поля.\rЗначение должно быть в пределах 1-30.";
const char* const kRange60 =
    "Проверьте правильность ввода поля.\rЗначение должно быть в пределах 1-60.";
const char* const kNetworkMember = "В составе сети \"Мирдан\"";

// A built editor whose rules run on a timer the test fires.
struct RuledEditor {
    RuledEditor() {
        open.Editor().AttachTimer(&timer);
        EXPECT_EQ(open.Editor().BuildEditor(open.host, open.Model()), 0);
    }
    void Fire() { timer.Fire(open.Editor().Rows()); }
    const Row& Named(const std::string& name) { return open.RowNamed(name); }

    OpenEditor open{kVelkarPosition};
    DependencyTimer timer;
};

}  // namespace

TEST(VelkarEditor, ANewDocumentShowsTheWholeMapInItsOrder) {
    OpenEditor open(kVelkarPosition);
    ASSERT_EQ(open.result, 0);
    EXPECT_EQ(open.Editor().Name, "Velkar");
    EXPECT_EQ(open.Rows().Count(), 1610u);

    std::vector<std::string> top;
    for (const Row* row : open.Rows().TopLevel()) top.push_back(row->Name());
    EXPECT_EQ(top,
              (std::vector<std::string>{"Parameters_an_train", "Adjusting_the_executive_output",
                                        "Adjusting_the_safe_sections", "Architecture", "Sound"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Adjusting_the_executive_output")),
              (std::vector<std::string>{"Initial_condition_of_executive_output",
                                        "Initial_condition_of_executive_output",
                                        "Initial_condition_of_executive_output", "Special_mode",
                                        "Adjusting_an_including_an_output_K1_on_event",
                                        "Adjusting_an_including_an_output_K2_on_event",
                                        "Adjusting_an_including_an_output_K3_on_event",
                                        "Adjusting_an_including_an_output_K4_on_event",
                                        "Temporary_parameters_for_executive_output1",
                                        "Temporary_parameters_for_executive_output2",
                                        "Temporary_parameters_for_executive_output3",
                                        "Temporary_parameters_for_executive_output4"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Adjusting_an_including_an_output_K1_on_event")),
              (std::vector<std::string>{"K1_Attention", "K1_Fire", "K1_Alarm", "K1_Fault",
                                        "Rel1_prz", "Rel1_pogr", "Rel1_trevd", "Rel1_ili"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Adjusting_an_including_an_output_K2_on_event")),
              (std::vector<std::string>{"K2_Attention", "K2_Fire", "K2_Alarm", "K2_Fault",
                                        "Rel2_trevd", "Rel2_pogd", "Rel2_oxr"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Adjusting_an_including_an_output_K3_on_event")),
              (std::vector<std::string>{"K3_Attention", "K3_Fire", "K3_Alarm", "K3_Fault",
                                        "Rel3_neisd", "Rel3_trevd", "Rel3_prz"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Adjusting_an_including_an_output_K4_on_event")),
              (std::vector<std::string>{"K4_Attention", "K4_Fire", "K4_Alarm", "K4_Fault",
                                        "Rel4_neisd", "Rel4_sos"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Architecture")),
              (std::vector<std::string>{"Ipaddr", "ModeJob", "TypeSegment", "Additional_modulas"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Sound")),
              (std::vector<std::string>{"Dlitsiren", "Zumer", "Regum", "Kpisk", "Povtor"}));

    // The headings that share a Name keep their own captions.
    const auto& outputs = open.RowNamed("Adjusting_the_executive_output").Children();
    EXPECT_EQ(outputs[0]->Caption(), "Начальное состояние исполнительных выходов");
    EXPECT_EQ(outputs[1]->Caption(), "Включение реле на повторяющееся событие");
    EXPECT_EQ(outputs[2]->Caption(), "Реакция выходов на снятие с охраны");

    // Progress: one step per group of rows (97), then 100 and back to 0.
    const auto& p = open.host.positions;
    ASSERT_EQ(p.size(), 1u + 97 + 2);
    for (int i = 0; i <= 97; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(p[98], 100);
    EXPECT_EQ(p[99], 0);
}

TEST(VelkarEditor, RowsHaveTheirCaptionsKindsAndPlaces) {
    OpenEditor open(kVelkarPosition);
    struct Case {
        const char* name;
        RowKind kind;
        const char* caption;
        const char* parent_caption;
        const char* value;
    } cases[] = {
        {"Naz_sl3", RowKind::Pick, "Шлейф №3", "Назначение шлейфов", "Пожарный"},
        {"Typ_iz1", RowKind::Pick, "Шлейф №1", "Тип пожарного извещателя", "Пассивный"},
        {"Typ_iz2", RowKind::Pick, "Шлейф №2", "Тип пожарного извещателя", "Активный"},
        {"T_viklsl", RowKind::Pick, "Длительность выключения питания пожарных шлейфов (сек.)",
         "Параметры шлейфов", "4"},
        {"Zadvklsl8", RowKind::Pick, "Шлейф №8", "Время готовности извещателя к работе (сек.)",
         "13"},
        {"Zadpost1", RowKind::Pick, "Шлейф №1", "Задержка постановки на охрану (сек.)", "35"},
        {"Zadvxod8", RowKind::Pick, "Шлейф №8", "Задержка на вход в охраняемую зону (сек.)", "1"},
        {"Nachrel1", RowKind::Pick, "К1", "Начальное состояние исполнительных выходов", "Пассивен"},
        {"Nachrel2", RowKind::Pick, "К2", "Начальное состояние исполнительных выходов", "Пассивен"},
        {"Neodno3", RowKind::Check, "К3", "Включение реле на повторяющееся событие", "0"},
        {"Snit_rel4", RowKind::Check, "К4", "Реакция на любое снятие", "0"},
        {"Snrel1", RowKind::Pick, "К1", "Вид реакции", "Выключить"},
        {"Sp_rely4", RowKind::Check, "Русский ПЦН", "Специальный режим К4", "0"},
        {"Rel1_vn1", RowKind::Check, "Шлейф №1", "Внимание", "0"},
        {"Rel2_p8", RowKind::Check, "Шлейф №8", "Пожар", "1"},
        {"Rel3_neis5", RowKind::Check, "Шлейф №5", "Неисправность", "1"},
        {"Rel1_prz1", RowKind::Check, "Сброс", "Другие", "0"},
        {"Rel3_prz3", RowKind::Check, "Отсутствие батареи", "Другие", "1"},
        {"Rel3_prz8", RowKind::Check, "Обрыв линии оповещения", "Другие", "1"},
        {"Rel1_pogd1", RowKind::Check, "Шлейф №9", "Пожар в шлейфах приборов Доримен", "0"},
        {"Rel1_trevd8", RowKind::Check, "Шлейф №16", "Тревога в шлейфах приборов Доримен", "0"},
        {"Rel2_trevd1", RowKind::Check, "Дополнительный шлейф №9",
         "Тревога в шлейфах приборов Доримен", "0"},
        {"Rel2_oxr8", RowKind::Check, "Шлейф №8", "Перевод в режим охраны", "0"},
        {"Rel3_neisd2", RowKind::Check, "Дополнительный шлейф №10",
         "Неисправность в шлейфах приборов Доримен", "0"},
        {"Rel4_neisd1", RowKind::Check, "Дополнительный шлейф №9",
         "Тревога в шлейфах приборов Доримен", "0"},
        {"Rel4_sos3", RowKind::Check, "Шлейф №3", "Состояние \"не норма\"", "0"},
        {"Rel1_ili1_sl8", RowKind::Check, "Шлейф №8", "Группа №1", "1"},
        {"Rel1_ili4_sl1", RowKind::Check, "Шлейф №1", "Группа №4", "1"},
        {"Rel1_ili4", RowKind::Text, "Группа №4", "Группы событий \"Внимание\"", ""},
        {"Zad_rel1", RowKind::Pick, "Задержка включения (сек.)",
         "Временные параметры для исполнительного выхода К1", "2"},
        {"Dl_rel2", RowKind::Pick, "Длительность включения (сек.)",
         "Временные параметры для исполнительного выхода К2",
         "Без выключения, выключение по сбросу"},
        {"Dl_paus4", RowKind::Pick, "Длительность паузы (сек.)",
         "Временные параметры для исполнительного выхода К4",
         "Нет импульсного периодического включения"},
        {"Section0", RowKind::Text, "Раздел №1 КРВ №1, КРВ №3", "Настройки охранных разделов", ""},
        {"Section31", RowKind::Text, "Раздел №32 КРВ №1, КРВ №3", "Настройки охранных разделов",
         ""},
        {"Section32", RowKind::Text, "Раздел №1 КРВ №2, КРВ №4", "Настройки охранных разделов", ""},
        {"Section63", RowKind::Text, "Раздел №32 КРВ №2, КРВ №4", "Настройки охранных разделов",
         ""},
        {"Section5_0", RowKind::Text, "Шлейфы данного прибора", "Раздел №6 КРВ №1, КРВ №3", ""},
        {"Razd0_0_5", RowKind::Check, "Шлейф №5", "Шлейфы данного прибора", "1"},
        {"Razd1_1_1", RowKind::Check, "Шлейф №9 Прибор \"Доримен\" №1",
         "Шлейфы дополнительных приборов", "0"},
        {"Razd8_1_1", RowKind::Check, "Шлейф №9 Прибор \"Доримен\" №1",
         "Шлейфы дополнительных приборов", "1"},
        {"Razd63_1_8", RowKind::Check, "Шлейф №16 Прибор \"Доримен\" №4",
         "Шлейфы дополнительных приборов", "0"},
        {"Ipaddr", RowKind::Pick, "Адрес в сети", "Настройка архитектуры системы", "1"},
        {"ModeJob", RowKind::Pick, "Режим работы", "Настройка архитектуры системы", "Автономный"},
        {"TypeSegment", RowKind::Pick, "Тип прибора в сегменте", "Настройка архитектуры системы",
         "Ведущий в сегменте"},
        {"Adr3", RowKind::Check, "Велкар №3", "Дополнительные приборы и модули (канал 2)", "0"},
        {"Adr4", RowKind::Check, "КРВ №1", "Дополнительные приборы и модули (канал 2)", "0"},
        {"Adr11", RowKind::Check, "Прибор \"Доримен\" №4",
         "Дополнительные приборы и модули (канал 2)", "0"},
        {"Dlitsiren", RowKind::Pick, "Длительность звучания сирены (мин.)", "Выход оповещения",
         "4"},
        {"Zumer", RowKind::Pick, "Зуммер", "Выход оповещения", "Разрешить"},
        {"Regum", RowKind::Pick, "Режим работы сирены", "Выход оповещения",
         "Включается с учетом времени реакции на повторное вторжение"},
        {"Kpisk", RowKind::Pick, "Режим работы сирены при постановке на охрану", "Выход оповещения",
         "Нет звучания сирены"},
        {"Povtor", RowKind::Pick, "Время реакции на повторное вторжение (мин.)", "Выход оповещения",
         "2"},
    };
    for (const auto& c : cases) {
        const Row& row = open.RowNamed(c.name);
        EXPECT_EQ(row.Kind(), c.kind) << c.name;
        EXPECT_EQ(row.Caption(), c.caption) << c.name;
        ASSERT_NE(row.Parent(), nullptr) << c.name;
        EXPECT_EQ(row.Parent()->Caption(), c.parent_caption) << c.name;
        EXPECT_EQ(row.Value(), c.value) << c.name;
        if (c.kind == RowKind::Pick) {
            EXPECT_TRUE(row.ListOnly()) << c.name;
            EXPECT_EQ(row.DropDownLines(), 5) << c.name;
        }
    }
    // Headings are read-only category rows.
    EXPECT_TRUE(open.RowNamed("Rel1_ili4").Category());
    EXPECT_TRUE(open.RowNamed("Rel1_ili4").ReadOnly());
}

TEST(VelkarEditor, ItemListsHoldTheirTextsInOrder) {
    OpenEditor open(kVelkarPosition);
    auto items = [&](const char* name) { return open.RowNamed(name).Items(); };
    EXPECT_EQ(items("Naz_sl1"), (std::vector<std::string>{"Охранный", "Пожарный"}));
    EXPECT_EQ(items("Typ_iz1"), (std::vector<std::string>{"Пассивный", "Активный"}));
    EXPECT_EQ(items("Nachrel1"), (std::vector<std::string>{"Активен", "Пассивен"}));
    EXPECT_EQ(items("Nachrel4"), (std::vector<std::string>{"Пассивен", "Активен"}));
    EXPECT_EQ(items("Snrel2"), (std::vector<std::string>{"Выключить", "Включить"}));
    EXPECT_EQ(items("ModeJob"), (std::vector<std::string>{"Автономный", kNetworkMember}));
    EXPECT_EQ(items("TypeSegment"),
              (std::vector<std::string>{"Ведомый в сегменте", "Ведущий в сегменте"}));
    EXPECT_EQ(items("Zumer"), (std::vector<std::string>{"Запретить", "Разрешить"}));
    EXPECT_EQ(items("Regum"),
              (std::vector<std::string>{"Звучит заданное время один раз до сброса",
                                        "Включается с учетом времени реакции на повторное "
                                        "вторжение"}));
    EXPECT_EQ(items("Kpisk"),
              (std::vector<std::string>{"Нет звучания сирены", "Короткий писк сирены"}));

    struct Numbers {
        const char* name;
        const char* first;
        std::size_t size;
        const char* last;
    } lists[] = {
        {"Ipaddr", "Автономный", 32, "31"},
        {"T_viklsl", "1", 30, "30"},
        {"Zadvklsl1", "1", 60, "60"},
        {"Zadpost1", "Нет задержки", 256, "255"},
        {"Zadvxod1", "Нет задержки", 256, "255"},
        {"Zad_rel3", "Нет задержки", 256, "255"},
        {"Dl_rel3", "Без выключения, выключение по сбросу", 256, "255"},
        {"Dl_paus3", "Нет импульсного периодического включения", 256, "255"},
        {"Dlitsiren", "Непрерывно", 226, "225"},
        {"Povtor", "1", 30, "30"},
    };
    for (const auto& l : lists) {
        const auto& list = items(l.name);
        ASSERT_EQ(list.size(), l.size) << l.name;
        EXPECT_EQ(list.front(), l.first) << l.name;
        EXPECT_EQ(list[1], l.size == 30 || l.size == 60 ? "2" : "1") << l.name;
        EXPECT_EQ(list.back(), l.last) << l.name;
    }
}

TEST(VelkarEditor, HiddenLockedAndSwitchedOffRowsFromTheStart) {
    OpenEditor open(kVelkarPosition);
    for (const char* name : {"Zumer", "Rel1_prz2", "Rel3_prz2"}) {
        EXPECT_FALSE(open.RowNamed(name).Visible()) << name;
    }
    EXPECT_EQ(open.RowNamed("Rel1_prz2").Caption(), "Не используется");
    for (const char* name : {"Dl_paus3", "Dl_paus4"}) {
        EXPECT_TRUE(open.RowNamed(name).ReadOnly()) << name;
        EXPECT_FALSE(open.RowNamed(name).Category()) << name;
    }
    EXPECT_FALSE(open.RowNamed("Dl_paus2").ReadOnly());
    for (const char* name : {"Neodno1", "Neodno2"}) {
        EXPECT_TRUE(open.RowNamed(name).Category()) << name;
    }
    for (const char* name : {"Neodno3", "Neodno4"}) {
        EXPECT_FALSE(open.RowNamed(name).Category()) << name;
    }
}

TEST(VelkarEditor, EveryRowShowsEveryChoiceAfterSavingAndReopening) {
    RoundTripPlan plan;
    // The reaction time is kept added to the siren duration and shows "5" once the sum passes 30.
    plan.excepted = {"Povtor"};
    // The special mode sets three rows of К4; those rows take their own choices afterwards.
    plan.first = {"Sp_rely4"};
    const std::size_t walked = RoundTrip(kVelkarPosition, plan);
    // Every row of the map but the 249 headings and the excepted one.
    EXPECT_EQ(walked, 1610u - 249 - 1);
}

TEST(VelkarEditor, EncodesEachRowIntoItsBits) {
    const std::vector<StoredBytes> cases = {
        {"Ipaddr", "Автономный", {{0x2F20, 255}}},
        {"Ipaddr", "автономный", {{0x2F20, 255}}},
        {"Ipaddr", " аВтОнОмНыЙ\t", {{0x2F20, 255}}},
        {"Ipaddr", "31", {{0x2F20, 31}}},
        {"Ipaddr", " 7 ", {{0x2F20, 7}}},
        {"T_viklsl", "30", {{0x2F28, 30}}},
        {"T_viklsl", "286", {{0x2F28, 30}}},  // its low byte is in range
        {"Zadvklsl8", "60", {{0x2F30, 60}}},
        {"Naz_sl3", "Охранный", {{0x2F26, 0xFB}}},
        {"Typ_iz1", "Активный", {{0x2F27, 0xFF}}},
        {"Typ_iz8", "Пассивный", {{0x2F27, 0x7E}}},
        {"Zadpost1", "Нет задержки", {{0x2F5E, 0}}},
        {"Zadpost8", "255", {{0x2F6C, 255}}},
        {"Zadvxod8", "7", {{0x2F6D, 7}}},
        {"Razd0_0_5", "0", {{0x2E80, 0x00}}},
        {"Razd63_1_8", "1", {{0x2EFF, 0x80}}},
        {"Razd40_0_1", "1", {{0x2ED0, 0x01}}},
        {"Adr9", "1", {{0x2F09, 9}}},
        {"Adr1", "1", {{0x2F01, 1}}},
        {"TypeSegment", "Ведомый в сегменте", {{0x2F71, 0x00}, {0x2F72, 3}}},
        // The re-intrusion sum follows the siren: the factory reaction time of 2 stays.
        {"Dlitsiren", "Непрерывно", {{0x2F22, 0}, {0x2F23, 2}}},
        {"Dlitsiren", "225", {{0x2F22, 225}, {0x2F23, 227}}},
        {"Zumer", "Запретить", {{0x2F25, 0}}},
        {"Regum", "Звучит заданное время один раз до сброса", {{0x2F21, 0}}},
        {"Kpisk", "Короткий писк сирены", {{0x2F24, 1}}},
        {"Povtor", "5", {{0x2F23, 9}}},  // 5 minutes after a siren of 4
        {"Nachrel1", "Активен", {{0x2F31, 0x00}}},
        {"Nachrel2", "Активен", {{0x2F31, 0x03}}},
        {"Neodno4", "1", {{0x2F32, 0x08}}},
        {"Rel1_vn2", "1", {{0x2F33, 0x02}}},
        {"Rel1_p8", "0", {{0x2F34, 0x7F}}},
        {"Rel1_tr1", "1", {{0x2F35, 0x01}}},
        {"Rel1_neis1", "1", {{0x2F36, 0x01}}},
        {"Rel1_prz8", "1", {{0x2F37, 0x80}}},
        {"Rel1_pogd2", "1", {{0x2F38, 0x02}}},
        {"Rel1_trevd3", "1", {{0x2F39, 0x04}}},
        {"Rel1_ili1_sl7", "0", {{0x2F3A, 0x80}}},
        {"Rel1_ili4_sl1", "0", {{0x2F3D, 0x02}}},
        {"Rel2_vn1", "1", {{0x2F3E, 0x01}}},
        {"Rel2_neis1", "1", {{0x2F41, 0x01}}},
        {"Rel2_trevd1", "1", {{0x2F42, 0x01}}},
        {"Rel2_pogd1", "1", {{0x2F43, 0x01}}},
        {"Rel2_oxr8", "1", {{0x2F44, 0x80}}},
        {"Rel3_vn1", "1", {{0x2F45, 0x01}}},
        {"Rel3_p1", "1", {{0x2F46, 0x01}}},
        {"Rel3_tr1", "1", {{0x2F47, 0x01}}},
        {"Rel3_neis1", "0", {{0x2F48, 0xFE}}},
        {"Rel3_neisd1", "1", {{0x2F49, 0x01}}},
        {"Rel3_trevd1", "1", {{0x2F4A, 0x01}}},
        {"Rel3_prz3", "0", {{0x2F4B, 0xD8}}},
        {"Rel4_vn1", "1", {{0x2F4C, 0x01}}},
        {"Rel4_neis8", "1", {{0x2F4F, 0x80}}},
        {"Rel4_neisd8", "1", {{0x2F50, 0x80}}},
        {"Rel4_sos1", "1", {{0x2F51, 0x01}}},
        {"Zad_rel1", "255", {{0x2F52, 0xFF}}},
        {"Zad_rel4", "Нет задержки", {{0x2F55, 0}}},
        {"Dl_rel4", "Без выключения, выключение по сбросу", {{0x2F59, 0}}},
        {"Dl_rel1", "1", {{0x2F56, 1}}},
        {"Dl_paus2", "7", {{0x2F5B, 7}}},
        {"Snit_rel2", "1", {{0x2F6E, 0x02}}},
        {"Snrel3", "Включить", {{0x2F6F, 0x04}}},
        // Check rows take "0" and "1"; any other text changes nothing.
        {"Rel1_vn2", "2", {}},
        {"Razd0_0_1", "x", {}},
    };
    ExpectStoresExactly(kVelkarPosition, cases, &TDevices::FirmwareImage);
}

TEST(VelkarEditor, RefusesWhatThePanelCannotTakeAndKeepsTheImage) {
    struct Case {
        const char* row;
        const char* text;
        std::string error;
    } cases[] = {
        {"T_viklsl", "0", kRange30},
        {"T_viklsl", "31", kRange30},
        {"T_viklsl", "256", kRange30},
        {"Zadvklsl1", "61", kRange60},
        {"Zadvklsl8", "0", kRange60},
        {"Ipaddr", "", kCheck},
        {"Ipaddr", "123", kCheck},
        {"Ipaddr", "Автономный1", kCheck},
        {"Ipaddr", "Autonomous", kCheck},
        {"Ipaddr", "-1", kCheck},
        {"Ipaddr", "\xFF\xD0", kCheck},  // no UTF-8 at all
        // Texts that are no integer where one is needed.
        {"T_viklsl", "x", "'x' - неверное целое значение"},
        {"Zadpost1", "abc", "'abc' - неверное целое значение"},
        {"Zad_rel2", "", "'' - неверное целое значение"},
        {"Povtor", "пять", "'пять' - неверное целое значение"},
        {"Adr3", "да", "'да' - неверное целое значение"},
    };
    for (const auto& c : cases) {
        OpenEditor open(kVelkarPosition);
        const auto before = open.Model().FirmwareImage;
        EXPECT_EQ(open.Apply(c.row, c.text), c.error) << c.row << "=" << c.text;
        EXPECT_EQ(open.Model().FirmwareImage, before) << c.row << "=" << c.text;
    }
}

TEST(VelkarEditor, NamesThatAreNoRowOfTheMapChangeNothing) {
    OpenEditor open(kVelkarPosition);
    const auto before = open.Model().FirmwareImage;
    for (const char* row : {"Adr0",
                            "Adr12",
                            "Adr31",
                            "Naz_sl0",
                            "Naz_sl9",
                            "Typ_iz9",
                            "Zadvklsl9",
                            "Zadpost0",
                            "Zadvxod9",
                            "Razd64_0_1",
                            "Razd0_2_1",
                            "Razd0_0_9",
                            "Razd0_0_0",
                            "Rel2_prz1",
                            "Rel1_oxr1",
                            "Rel4_pogd1",
                            "Rel5_vn1",
                            "Rel0_vn1",
                            "Rel1_vn9",
                            "Rel1_vn0",
                            "Rel1_ili5_sl1",
                            "Rel1_ili1_sl9",
                            "Rel1_ili1_sl99999999999",
                            "Rel2_ili1_sl1",
                            "Sp_rely3",
                            "Nachrel5",
                            "Neodno0",
                            "Snit_rel5",
                            "Snrel9",
                            "Zad_rel5",
                            "Dl_paus0",
                            "Klapan1",
                            "OnOffAutom",
                            "Sound",
                            "Whatever"}) {
        EXPECT_EQ(open.Apply(row, "1"), "") << row;
        EXPECT_EQ(open.Model().FirmwareImage, before) << row;
    }
}

TEST(VelkarEditor, StoredBytesShowAsThePanelReadsThem) {
    ExpectShownAfterLoading(
        kVelkarPosition, "Velkar",
        {
            {"$2F20=0\r\n", "Ipaddr", "Автономный"},
            {"$2F20=31\r\n", "Ipaddr", "31"},
            {"$2F20=32\r\n", "Ipaddr", "Автономный"},
            {"$2F20=255\r\n", "Ipaddr", "Автономный"},
            {"$2F22=0\r\n", "Dlitsiren", "Непрерывно"},
            {"$2F22=225\r\n", "Dlitsiren", "225"},
            {"$2F22=226\r\n", "Dlitsiren", "Непрерывно"},
            // The reaction time is the stored sum less the siren duration while that is 1 to 30.
            {"$2F22=10\r\n$2F23=15\r\n", "Povtor", "5"},
            {"$2F22=4\r\n$2F23=6\r\n", "Povtor", "2"},
            {"$2F22=10\r\n$2F23=3\r\n", "Povtor", "5"},
            {"$2F22=30\r\n$2F23=32\r\n", "Povtor", "2"},
            {"$2F22=200\r\n$2F23=230\r\n", "Povtor", "30"},
            {"$2F22=200\r\n$2F23=231\r\n", "Povtor", "5"},
            {"$2F22=0\r\n$2F23=0\r\n", "Povtor", "5"},
            // Numbers outside a list still show.
            {"$2F28=0\r\n", "T_viklsl", "0"},
            {"$2F29=200\r\n", "Zadvklsl1", "200"},
            // Any byte but 0 is a present device.
            {"$2F01=7\r\n", "Adr1", "1"},
            {"$2F0B=0\r\n", "Adr11", "0"},
            {"$2F71=2\r\n", "ModeJob", kNetworkMember},
            {"$2F71=2\r\n", "TypeSegment", "Ведомый в сегменте"},
            {"$2F31=0\r\n", "Nachrel1", "Активен"},
            {"$2F31=0\r\n", "Nachrel2", "Пассивен"},
            {"$2F52=0\r\n", "Zad_rel1", "Нет задержки"},
            {"$2F5A=255\r\n", "Dl_paus1", "255"},
        });
}

TEST(VelkarEditor, TheReactionTimeIsKeptAddedToTheSirenDuration) {
    TempFolder dir;
    const auto path = dir.Path("v.qcf");
    struct Case {
        const char* siren;
        const char* reaction;
        std::uint8_t stored;
        const char* shown;
    } cases[] = {{"10", "5", 15, "5"}, {"30", "2", 32, "2"}, {"Непрерывно", "7", 7, "7"}};
    for (const auto& c : cases) {
        OpenEditor open(kVelkarPosition);
        ASSERT_TRUE(open.Post("Dlitsiren", c.siren).accepted);
        ASSERT_TRUE(open.Post("Povtor", c.reaction).accepted);
        EXPECT_EQ(open.Model().FirmwareImage[0x2F23], c.stored) << c.siren;
        // A later siren change keeps the chosen time: the sum follows the siren.
        ASSERT_TRUE(open.Post("Dlitsiren", "1").accepted);
        EXPECT_EQ(open.Model().FirmwareImage[0x2F23], std::stoi(c.reaction) + 1) << c.siren;
        EXPECT_EQ(open.RowNamed("Povtor").Value(), c.reaction) << c.siren;
        ASSERT_TRUE(open.Post("Dlitsiren", c.siren).accepted);
        EXPECT_EQ(open.Model().FirmwareImage[0x2F23], c.stored) << c.siren;
        open.Model().FileName = path;
        ASSERT_EQ(open.Model().SaveConfig(), 0);
        OpenEditor reopened(kVelkarPosition, path);
        EXPECT_EQ(reopened.RowNamed("Povtor").Value(), c.shown) << c.siren;
    }
}

TEST(VelkarEditor, NetworkModeSetsTheRoleOfThePanel) {
    OpenEditor open(kVelkarPosition);
    auto& image = open.Model().FirmwareImage;
    ASSERT_EQ(image[0x2F71], 0x01);
    ASSERT_EQ(image[0x2F72], 0x02);
    image[0x2F72] = 0x07;
    EXPECT_EQ(open.Apply("ModeJob", kNetworkMember), "");
    EXPECT_EQ(image[0x2F71], 0x03);
    EXPECT_EQ(image[0x2F72], 0x07);
    EXPECT_EQ(open.Apply("TypeSegment", "Ведомый в сегменте"), "");
    EXPECT_EQ(image[0x2F71], 0x02);
    EXPECT_EQ(image[0x2F72], 0x03);
    EXPECT_EQ(open.Apply("TypeSegment", "Ведущий в сегменте"), "");
    EXPECT_EQ(image[0x2F71], 0x03);
    EXPECT_EQ(image[0x2F72], 0x02);
    EXPECT_EQ(open.Apply("TypeSegment", "Ведомый в сегменте"), "");
    // Leaving the network makes the panel master again.
    EXPECT_EQ(open.Apply("ModeJob", "Автономный"), "");
    EXPECT_EQ(image[0x2F71], 0x01);
    EXPECT_EQ(image[0x2F72], 0x02);
    // The other bits of the byte are the firmware's.
    image[0x2F71] = 0xF0;
    EXPECT_EQ(open.Apply("ModeJob", kNetworkMember), "");
    EXPECT_EQ(image[0x2F71], 0xF2);
}

TEST(VelkarEditor, TheBuildArmsTheRulesAndTheyFollowTheFactorySettings) {
    RuledEditor e;
    EXPECT_TRUE(e.timer.Armed());
    EXPECT_EQ(e.timer.Tag(), kVelkarRuleSet);
    e.Fire();
    EXPECT_FALSE(e.timer.Armed());
    EXPECT_EQ(e.Named("TypeSegment").Value(), "Ведущий в сегменте");
    EXPECT_TRUE(e.Named("TypeSegment").ReadOnly());
    for (int n = 1; n <= 8; ++n) {
        const std::string loop = std::to_string(n);
        EXPECT_FALSE(e.Named("Typ_iz" + loop).Category()) << n;
        EXPECT_FALSE(e.Named("Zadvklsl" + loop).Category()) << n;
        EXPECT_TRUE(e.Named("Zadpost" + loop).Category()) << n;
        EXPECT_TRUE(e.Named("Zadvxod" + loop).Category()) << n;
    }
    // A switched-off row prints its caption as a heading, with no value.
    ReportTable table;
    FillReportTable(e.open.Rows(), table);
    bool found = false;
    for (const auto& record : table.Records()) {
        if (record.Name != "Zadpost1") continue;
        found = true;
        EXPECT_EQ(record.Caption, "          -Шлейф №1");
        EXPECT_EQ(record.Result, "");
    }
    EXPECT_TRUE(found);
}

TEST(VelkarEditor, EachLoopShowsTheSettingsOfItsPurpose) {
    for (int n = 1; n <= 8; ++n) {
        RuledEditor e;
        e.Fire();
        const std::string loop = std::to_string(n);
        ASSERT_TRUE(e.open.Post("Naz_sl" + loop, "Охранный").accepted) << n;
        EXPECT_EQ(e.open.Model().FirmwareImage[0x2F26], 0xFF & ~(1 << (n - 1))) << n;
        EXPECT_TRUE(e.timer.Armed()) << n;
        // Nothing changes before the timer fires.
        EXPECT_FALSE(e.Named("Typ_iz" + loop).Category()) << n;
        e.Fire();
        for (int other = 1; other <= 8; ++other) {
            const std::string o = std::to_string(other);
            const bool security = other == n;
            EXPECT_EQ(e.Named("Typ_iz" + o).Category(), security) << n << " " << other;
            EXPECT_EQ(e.Named("Zadvklsl" + o).Category(), security) << n << " " << other;
            EXPECT_EQ(e.Named("Zadpost" + o).Category(), !security) << n << " " << other;
            EXPECT_EQ(e.Named("Zadvxod" + o).Category(), !security) << n << " " << other;
        }
        ASSERT_TRUE(e.open.Post("Naz_sl" + loop, "Пожарный").accepted) << n;
        e.Fire();
        EXPECT_FALSE(e.Named("Typ_iz" + loop).Category()) << n;
        EXPECT_TRUE(e.Named("Zadpost" + loop).Category()) << n;
    }
}

TEST(VelkarEditor, ANetworkMemberMayChooseItsRoleAnAutonomousPanelIsMaster) {
    RuledEditor e;
    e.Fire();
    EXPECT_FALSE(e.open.Post("TypeSegment", "Ведомый в сегменте").accepted);
    ASSERT_TRUE(e.open.Post("ModeJob", kNetworkMember).accepted);
    EXPECT_TRUE(e.timer.Armed());
    e.Fire();
    EXPECT_FALSE(e.Named("TypeSegment").ReadOnly());
    ASSERT_TRUE(e.open.Post("TypeSegment", "Ведомый в сегменте").accepted);
    EXPECT_TRUE(e.timer.Armed());
    e.Fire();
    EXPECT_EQ(e.Named("TypeSegment").Value(), "Ведомый в сегменте");
    ASSERT_TRUE(e.open.Post("ModeJob", "Автономный").accepted);
    e.Fire();
    EXPECT_EQ(e.Named("TypeSegment").Value(), "Ведущий в сегменте");
    EXPECT_TRUE(e.Named("TypeSegment").ReadOnly());
    // Rows nothing depends on do not arm the rules.
    for (auto [row, text] : {std::pair{"Typ_iz1", "Активный"},
                             {"Ipaddr", "3"},
                             {"Rel1_vn1", "1"},
                             {"Dlitsiren", "5"},
                             {"Razd0_0_1", "1"}}) {
        ASSERT_TRUE(e.open.Post(row, text).accepted) << row;
        EXPECT_FALSE(e.timer.Armed()) << row;
    }
}

TEST(VelkarEditor, TheRussianModeFixesThreeSettingsOfK4WhileItIsOn) {
    TempFolder dir;
    const auto path = dir.Path("v.qcf");
    OpenEditor open(kVelkarPosition);
    auto& image = open.Model().FirmwareImage;
    ASSERT_TRUE(open.Post("Snrel4", "Включить").accepted);
    ASSERT_EQ(image[0x2F31], 0x01);
    ASSERT_EQ(image[0x2F6E], 0x00);
    ASSERT_EQ(image[0x2F6F], 0x08);

    ASSERT_TRUE(open.Post("Sp_rely4", "1").accepted);
    EXPECT_EQ(image[0x2F31], 0x09);
    EXPECT_EQ(image[0x2F6E], 0x08);
    EXPECT_EQ(image[0x2F6F], 0x00);
    EXPECT_EQ(image[0x2F70], 0x08);
    for (auto [row, shown] :
         {std::pair{"Nachrel4", "Активен"}, {"Snit_rel4", "1"}, {"Snrel4", "Выключить"}}) {
        EXPECT_EQ(open.RowNamed(row).Value(), shown) << row;
        EXPECT_TRUE(open.RowNamed(row).ReadOnly()) << row;
        EXPECT_FALSE(open.Post(row, open.RowNamed(row).Items().empty()
                                        ? "0"
                                        : open.RowNamed(row).Items().front())
                         .accepted)
            << row;
    }
    // The other outputs are free.
    EXPECT_FALSE(open.RowNamed("Nachrel3").ReadOnly());

    // A reopened document does not lock them, though the mode is still on.
    open.Model().FileName = path;
    ASSERT_EQ(open.Model().SaveConfig(), 0);
    {
        OpenEditor reopened(kVelkarPosition, path);
        EXPECT_EQ(reopened.RowNamed("Sp_rely4").Value(), "1");
        for (const char* row : {"Nachrel4", "Snit_rel4", "Snrel4"}) {
            EXPECT_FALSE(reopened.RowNamed(row).ReadOnly()) << row;
        }
    }

    ASSERT_TRUE(open.Post("Sp_rely4", "0").accepted);
    EXPECT_EQ(image[0x2F70], 0x00);
    EXPECT_EQ(image[0x2F31], 0x09);
    EXPECT_EQ(image[0x2F6E], 0x08);
    EXPECT_EQ(image[0x2F6F], 0x00);
    for (const char* row : {"Nachrel4", "Snit_rel4", "Snrel4"}) {
        EXPECT_FALSE(open.RowNamed(row).ReadOnly()) << row;
    }
    EXPECT_TRUE(open.Post("Snrel4", "Включить").accepted);
}

TEST(VelkarEditor, TheRulesLeaveAloneRowsOfOtherMaps) {
    RowModel rows;
    Row& mode = rows.AddPick("ModeJob", "Режим работы", NumberItems(1, 2), "Автономный");
    Row& purpose = rows.AddPick("Naz_sl2", "Шлейф №2", NumberItems(1, 2), "Охранный");
    Row& other = rows.AddPick("Zadpost1", "Шлейф №1", NumberItems(1, 2), "1");
    ASSERT_TRUE(StandardRuleSets().Has(kVelkarRuleSet));
    StandardRuleSets().Run(kVelkarRuleSet, rows);
    EXPECT_FALSE(mode.Category());
    EXPECT_FALSE(purpose.Category());
    // Loop 1 has no purpose row here, so its delay is not touched.
    EXPECT_FALSE(other.Category());
    // The rows loop 2's purpose governs are missing; nothing else changes.
    EXPECT_EQ(rows.Count(), 3u);
}
