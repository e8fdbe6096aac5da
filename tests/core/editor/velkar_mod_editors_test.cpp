// The maps of the Velkar mods 8A, 8Б, 8C and 9 and of the БУИК valve unit: outputs, network
// address and devices, or valves.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/editor/dependency_timer.hpp"
#include "velkar_round_trip.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {

std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int n = first; n <= last; ++n) r.push_back(n);
    return r;
}

std::vector<std::string> Values(OpenEditor& open, const std::string& stem, int count) {
    std::vector<std::string> v;
    for (int n = 1; n <= count; ++n) v.push_back(open.RowNamed(stem + std::to_string(n)).Value());
    return v;
}

struct Mod {
    int position;
    const char* name;
    const char* device_caption;
    std::vector<int> present;
    std::vector<std::string> delays;
    std::vector<std::string> durations;
};

const std::vector<Mod>& Mods() {
    const std::string none = "Без выключения, выключение по сбросу";
    static const std::vector<Mod> mods = {
        {kVelkar8APosition,
         "Velkar8A",
         "Доримен №",
         [] {
             auto r = Range(1, 15);
             for (int n : {25, 26, 27}) r.push_back(n);
             return r;
         }(),
         {"1", "1", "30", "1"},
         {none, none, none, none}},
        {kVelkar8BPosition,
         "Velkar8B",
         "Доримен №",
         Range(1, 8),
         {"1", "1", "1", "1"},
         {"55", none, "40", "43"}},
        {kVelkar8CPosition,
         "Velkar8C",
         "Доримен №",
         Range(1, 29),
         {"2", "6", "1", "5"},
         {"55", none, "40", "43"}},
        {kVelkar9Position,
         "Velkar9",
         "Велкар №",
         Range(5, 16),
         {"2", "6", "1", "5"},
         {"55", none, "40", "43"}},
    };
    return mods;
}

}  // namespace

TEST(VelkarModEditors, EachModShowsItsOutputsAddressAndDevices) {
    for (const Mod& mod : Mods()) {
        OpenEditor open(mod.position);
        ASSERT_EQ(open.result, 0) << mod.name;
        EXPECT_EQ(open.Editor().Name, mod.name);
        EXPECT_EQ(open.Rows().Count(), 56u) << mod.name;
        const auto& top = open.Rows().TopLevel();
        ASSERT_EQ(top.size(), 2u) << mod.name;
        EXPECT_EQ(top[0]->Name(), "Adjusting_the_executive_output");
        EXPECT_EQ(top[0]->Children().size(), 5u) << mod.name;
        EXPECT_EQ(top[1]->Name(), "Architecture");
        EXPECT_EQ(open.RowNamed("Ipaddr").Value(), "1") << mod.name;
        EXPECT_EQ(open.RowNamed("Nachrel1").Value(), "Пассивен") << mod.name;
        EXPECT_EQ(open.RowNamed("Nachrel4").Value(), "Пассивен") << mod.name;
        EXPECT_EQ(Values(open, "Zad_rel", 4), mod.delays) << mod.name;
        EXPECT_EQ(Values(open, "Dl_rel", 4), mod.durations) << mod.name;
        EXPECT_TRUE(open.RowNamed("Dl_paus3").ReadOnly()) << mod.name;
        for (int n = 1; n <= 31; ++n) {
            const Row& row = open.RowNamed("Adr" + std::to_string(n));
            EXPECT_EQ(row.Caption(), mod.device_caption + std::to_string(n)) << mod.name;
            EXPECT_EQ(row.Parent()->Caption(), "Дополнительные приборы и модули (канал 2)");
            const bool present =
                std::find(mod.present.begin(), mod.present.end(), n) != mod.present.end();
            EXPECT_EQ(row.Value(), present ? "1" : "0") << mod.name << " " << n;
        }
        // Progress: the heading, the initial states, four output times, the address, 31
        // devices.
        EXPECT_EQ(open.host.positions.size(), 1u + 1 + 1 + 4 + 1 + 31 + 2) << mod.name;
    }
}

TEST(VelkarModEditors, EveryRowShowsEveryChoiceAfterSavingAndReopening) {
    for (const Mod& mod : Mods()) {
        SCOPED_TRACE(mod.name);
        EXPECT_EQ(RoundTrip(mod.position, {}), 4u + 12 + 1 + 31);
    }
}

TEST(VelkarModEditors, DevicesStoreTheirNumberOrZeroAndNoRulesRun) {
    TempFolder dir;
    const auto path = dir.Write(
        "m.qcf", "[DEVICES]\r\nName=Velkar9\r\nType=TVelkar9\r\n[MEMORY]\r\n$2F05=99\r\n");
    OpenEditor open(kVelkar9Position, path);
    DependencyTimer timer;
    open.Editor().AttachTimer(&timer);
    ASSERT_EQ(open.Editor().BuildEditor(open.host, open.Model()), 0);
    EXPECT_FALSE(timer.Armed());
    auto& image = open.Model().FirmwareImage;
    // Any byte but 0 is a present device; the first toggle puts the device's own number.
    EXPECT_EQ(open.RowNamed("Adr5").Value(), "1");
    ASSERT_TRUE(open.Post("Adr5", "0").accepted);
    EXPECT_EQ(image[0x2F05], 0);
    ASSERT_TRUE(open.Post("Adr5", "1").accepted);
    EXPECT_EQ(image[0x2F05], 5);
    ASSERT_TRUE(open.Post("Adr31", "1").accepted);
    EXPECT_EQ(image[0x2F1F], 31);
    ASSERT_TRUE(open.Post("Adr31", "0").accepted);
    EXPECT_EQ(image[0x2F1F], 0);
    ASSERT_TRUE(open.Post("Ipaddr", "Автономный").accepted);
    EXPECT_EQ(image[0x2F20], 255);
    EXPECT_FALSE(timer.Armed());

    const auto before = image;
    for (const char* row : {"Adr0", "Adr32", "Naz_sl1", "Rel1_vn1", "Sp_rely4", "Neodno3",
                            "Klapan1", "Povtor", "ModeJob", "Nachrel5", "Zad_rel5"}) {
        EXPECT_EQ(open.Apply(row, "1"), "") << row;
        EXPECT_EQ(image, before) << row;
    }
    EXPECT_EQ(open.Apply("Ipaddr", "x"), "Проверьте правильность ввода поля.");
    EXPECT_EQ(image, before);
}

TEST(ZozVelkarEditor, ShowsAddressValvesAndOutputs) {
    OpenEditor open(kZOZVelkarPosition);
    ASSERT_EQ(open.result, 0);
    EXPECT_EQ(open.Editor().Name, "ZOZVelkar");
    EXPECT_EQ(open.Rows().Count(), 29u);
    std::vector<std::string> top;
    for (const Row* row : open.Rows().TopLevel()) top.push_back(row->Name());
    EXPECT_EQ(top, (std::vector<std::string>{"Architecture", "Klapan",
                                             "Adjusting_the_executive_output"}));
    EXPECT_EQ(open.RowNamed("Klapan").Caption(), "Клапаны");
    // The "c" of "(c.)" is Latin.
    EXPECT_EQ(open.RowNamed("Klapan1").Caption(), "Время переключения клапана 1 (c.)");
    EXPECT_EQ(open.RowNamed("Klapan4").Caption(), "Время переключения клапана 4 (\x63.)");
    const auto& items = open.RowNamed("Klapan2").Items();
    ASSERT_EQ(items.size(), 256u);
    EXPECT_EQ(items.front(), "0");
    EXPECT_EQ(items.back(), "255");
    EXPECT_EQ(Values(open, "Klapan", 4), (std::vector<std::string>{"5", "10", "15", "20"}));
    EXPECT_EQ(open.RowNamed("Ipaddr").Value(), "1");
    EXPECT_EQ(Values(open, "Nachrel", 4),
              (std::vector<std::string>{"Пассивен", "Пассивен", "Пассивен", "Пассивен"}));
    EXPECT_EQ(Values(open, "Zad_rel", 4), (std::vector<std::string>{"1", "1", "1", "1"}));
    EXPECT_EQ(Values(open, "Dl_rel", 4),
              std::vector<std::string>(4, "Без выключения, выключение по сбросу"));
    EXPECT_EQ(Values(open, "Dl_paus", 4),
              std::vector<std::string>(4, "Нет импульсного периодического включения"));
    // Progress: the address, the heading, each valve, each initial state, and each output-time
    // group's heading, rows and end.
    EXPECT_EQ(open.host.positions.size(), 1u + 1 + 1 + 4 + 4 + 4 * 5 + 2);
}

TEST(ZozVelkarEditor, EveryRowShowsEveryChoiceAfterSavingAndReopening) {
    EXPECT_EQ(RoundTrip(kZOZVelkarPosition, {}), 1u + 4 + 4 + 12);
}

TEST(ZozVelkarEditor, AValveTimeOfZeroIsAnOrdinaryValue) {
    OpenEditor open(kZOZVelkarPosition);
    auto& image = open.Model().FirmwareImage;
    ASSERT_TRUE(open.Post("Klapan4", "0").accepted);
    EXPECT_EQ(image[0x2E83], 0);
    EXPECT_EQ(open.Apply("Klapan1", "300"), "");  // the low byte
    EXPECT_EQ(image[0x2E80], 44);
    EXPECT_EQ(open.Apply("Klapan1", "x"), "'x' - неверное целое значение");
    EXPECT_EQ(image[0x2E80], 44);
    const auto before = image;
    for (const char* row : {"Klapan0", "Klapan5", "Adr1", "Naz_sl1", "Snit_rel1", "Sp_rely4"}) {
        EXPECT_EQ(open.Apply(row, "1"), "") << row;
        EXPECT_EQ(image, before) << row;
    }
}

TEST(VelkarModEditors, KeysOutsideTheModelsSetAreNotRead) {
    TempFolder dir;
    const auto path = dir.Write(
        "m.qcf",
        "[DEVICES]\r\nName=Velkar8A\r\nType=TVelkar8A\r\n[MEMORY]\r\n$2F26=0\r\n$2F20=9\r\n");
    OpenEditor open(kVelkar8APosition, path);
    ASSERT_EQ(open.result, 0);
    Models factory;
    EXPECT_EQ(open.Model().FirmwareImage[0x2F26],
              factory.New(kVelkar8APosition).FirmwareImage[0x2F26]);
    EXPECT_EQ(open.RowNamed("Ipaddr").Value(), "9");
}
