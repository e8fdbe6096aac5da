// The map of the Velkar panel for an outside system: the base panel's rows without the network
// mode and rules, its own siren and re-intrusion rows, and the disarming reactions and special
// mode kept in its files.
#include <gtest/gtest.h>

#include "framework/editor/dependency_timer.hpp"
#include "velkar_round_trip.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {}  // namespace

TEST(VelkarImpEditor, TheBaseMapWithItsOwnDifferences) {
    OpenEditor open(kVelkarIMPPosition);
    ASSERT_EQ(open.result, 0);
    EXPECT_EQ(open.Editor().Name, "VelkarIMP");
    // The base map's 1610 rows less the network mode, plus the guarding heading.
    EXPECT_EQ(open.Rows().Count(), 1609u);
    std::vector<std::string> top;
    for (const Row* row : open.Rows().TopLevel()) top.push_back(row->Name());
    EXPECT_EQ(top, (std::vector<std::string>{
                       "Parameters_an_train", "Adjusting_the_executive_output",
                       "Adjusting_the_safe_sections", "Architecture", "Sound", "Guarding"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Architecture")),
              (std::vector<std::string>{"Ipaddr", "Additional_modulas"}));
    EXPECT_EQ(ChildNames(open.RowNamed("Sound")),
              (std::vector<std::string>{"Dlitsiren", "Zumer", "Regum", "Kpisk"}));
    EXPECT_EQ(open.RowNamed("Sound").Caption(), "Звук");
    EXPECT_EQ(open.RowNamed("Guarding").Caption(), "Охрана");
    EXPECT_EQ(ChildNames(open.RowNamed("Guarding")), (std::vector<std::string>{"Povtor"}));
    EXPECT_EQ(open.RowNamed("Povtor").Caption(), "Время реакции на повторное вторжение (мин.)");
    EXPECT_EQ(open.RowNamed("Povtor").Items(), *NumberItems(1, 10));
    const auto& siren = open.RowNamed("Dlitsiren").Items();
    ASSERT_EQ(siren.size(), 256u);
    EXPECT_EQ(siren.front(), "Непрерывно");
    EXPECT_EQ(siren.back(), "255");
    EXPECT_EQ(open.RowNamed("Special_mode").Caption(), "Специальный режим");
    EXPECT_EQ(open.RowNamed("Sp_rely4").Caption(), "К4");
    EXPECT_FALSE(open.RowNamed("Zumer").Visible());
    for (const char* name : {"Neodno1", "Neodno2", "Neodno3", "Neodno4"}) {
        EXPECT_FALSE(open.RowNamed(name).Category()) << name;
    }
    EXPECT_TRUE(open.RowNamed("Dl_paus3").ReadOnly());
    EXPECT_EQ(open.Rows().Find("ModeJob"), nullptr);
    EXPECT_EQ(open.Rows().Find("TypeSegment"), nullptr);

    // The factory settings.
    EXPECT_EQ(open.RowNamed("Povtor").Value(), "6");
    EXPECT_EQ(open.RowNamed("Dlitsiren").Value(), "4");
    EXPECT_EQ(open.RowNamed("T_viklsl").Value(), "5");
    EXPECT_EQ(open.RowNamed("Zadvklsl8").Value(), "5");
    EXPECT_EQ(open.RowNamed("Adr8").Value(), "1");
    EXPECT_EQ(open.RowNamed("Rel1_pogd1").Value(), "1");
    EXPECT_EQ(open.RowNamed("Razd0_0_8").Value(), "1");
    EXPECT_EQ(open.RowNamed("Sp_rely4").Value(), "0");
}

TEST(VelkarImpEditor, NoRulesEveryLoopSettingStaysEditable) {
    OpenEditor open(kVelkarIMPPosition);
    DependencyTimer timer;
    open.Editor().AttachTimer(&timer);
    ASSERT_EQ(open.Editor().BuildEditor(open.host, open.Model()), 0);
    EXPECT_FALSE(timer.Armed());
    EXPECT_EQ(open.RowNamed("Naz_sl1").Value(), "Пожарный");
    EXPECT_TRUE(open.RowNamed("Zadpost1").Editable());
    ASSERT_TRUE(open.Post("Naz_sl1", "Охранный").accepted);
    EXPECT_EQ(open.Model().FirmwareImage[0x2F26], 0xFE);
    EXPECT_FALSE(timer.Armed());
    EXPECT_TRUE(open.RowNamed("Typ_iz1").Editable());
    ASSERT_TRUE(open.Post("Neodno1", "1").accepted);
    EXPECT_EQ(open.Model().FirmwareImage[0x2F32], 0x01);
    EXPECT_FALSE(timer.Armed());
}

TEST(VelkarImpEditor, EveryRowShowsEveryChoiceAfterSavingAndReopening) {
    RoundTripPlan plan;
    plan.first = {"Sp_rely4"};
    // Every value row, none excepted: the siren's long list and the disarming rows included.
    EXPECT_EQ(RoundTrip(kVelkarIMPPosition, plan), 1361u - 2);
}

TEST(VelkarImpEditor, TheReactionTimeIsStoredAsItIsAndShownOnlyWithinItsList) {
    OpenEditor open(kVelkarIMPPosition);
    ASSERT_TRUE(open.Post("Dlitsiren", "10").accepted);
    ASSERT_TRUE(open.Post("Povtor", "3").accepted);
    EXPECT_EQ(open.Model().FirmwareImage[0x2F23], 3);

    ExpectShownAfterLoading(
        kVelkarIMPPosition, "VelkarIMP",
        {
            {"$2F23=0\r\n", "Povtor", ""},
            {"$2F23=11\r\n", "Povtor", ""},
            {"$2F23=10\r\n", "Povtor", "10"},
            {"$2F23=1\r\n", "Povtor", "1"},
            {"$2F22=0\r\n", "Dlitsiren", "Непрерывно"},
            {"$2F22=31\r\n", "Dlitsiren", "31"},
            // The list offers 32 to 255 and the panel keeps them: they show as chosen.
            {"$2F22=32\r\n", "Dlitsiren", "32"},
            {"$2F22=255\r\n", "Dlitsiren", "255"},
        });
    // A row without a value takes a choice like any other.
    TempFolder dir;
    const auto path = dir.Write("i.qcf", VelkarModelFile("VelkarIMP", "$2F23=11\r\n"));
    OpenEditor reopened(kVelkarIMPPosition, path);
    ASSERT_TRUE(reopened.Post("Povtor", "7").accepted);
    EXPECT_EQ(reopened.Model().FirmwareImage[0x2F23], 7);
}

TEST(VelkarImpEditor, NamesOfRowsItDoesNotHaveChangeNothing) {
    OpenEditor open(kVelkarIMPPosition);
    const auto before = open.Model().FirmwareImage;
    for (auto [row, text] : {std::pair{"ModeJob", "В составе сети \"Мирдан\""},
                             {"TypeSegment", "Ведомый в сегменте"},
                             {"Adr12", "1"},
                             {"Klapan1", "5"},
                             {"OnOffAutom", "0"}}) {
        EXPECT_EQ(open.Apply(row, text), "") << row;
        EXPECT_EQ(open.Model().FirmwareImage, before) << row;
    }
}

TEST(VelkarImpEditor, TheSpecialModeAndDisarmingReactionsSurviveSavingAndReopening) {
    TempFolder dir;
    const auto path = dir.Path("i.qcf");
    {
        OpenEditor open(kVelkarIMPPosition);
        ASSERT_TRUE(open.Post("Sp_rely4", "1").accepted);
        EXPECT_EQ(open.RowNamed("Nachrel4").Value(), "Активен");
        EXPECT_TRUE(open.RowNamed("Nachrel4").ReadOnly());
        EXPECT_TRUE(open.RowNamed("Snit_rel4").ReadOnly());
        ASSERT_TRUE(open.Post("Snrel2", "Включить").accepted);
        open.Model().FileName = path;
        ASSERT_EQ(open.Model().SaveConfig(), 0);
    }
    // The model's own keys come first, unchanged; the three added keys follow them.
    const std::string saved = dir.Read("i.qcf");
    const auto last_own = saved.find("$2F6D=");
    const auto added = saved.find("$2F6E=8\r\n$2F6F=2\r\n$2F70=8\r\n");
    ASSERT_NE(last_own, std::string::npos);
    ASSERT_NE(added, std::string::npos);
    EXPECT_LT(last_own, added);
    EXPECT_EQ(saved.find("$2F71"), std::string::npos);

    OpenEditor reopened(kVelkarIMPPosition, path);
    ASSERT_EQ(reopened.result, 0);
    EXPECT_EQ(reopened.RowNamed("Sp_rely4").Value(), "1");
    EXPECT_EQ(reopened.RowNamed("Snit_rel4").Value(), "1");
    EXPECT_EQ(reopened.RowNamed("Snrel2").Value(), "Включить");
    // The lock lives only in the rows that set it.
    EXPECT_FALSE(reopened.RowNamed("Nachrel4").ReadOnly());

    // A file written without the added keys reads them as 0.
    const auto old_file = dir.Write("old.qcf", VelkarModelFile("VelkarIMP", "$2F20=3\r\n"));
    OpenEditor old(kVelkarIMPPosition, old_file);
    ASSERT_EQ(old.result, 0);
    for (unsigned address : {0x2F6Eu, 0x2F6Fu, 0x2F70u}) {
        EXPECT_EQ(old.Model().FirmwareImage[address], 0) << address;
    }
    EXPECT_EQ(old.RowNamed("Sp_rely4").Value(), "0");
}
