#include <gtest/gtest.h>

#include "editor_fixture.hpp"
#include "framework/editor/no_param_editor.hpp"

using namespace vertanum;
using namespace vertanum::testing;

TEST(EditorList, HasOneEditorPerRegistryPositionInItsOrder) {
    Models models;
    EditorList editors;
    ASSERT_EQ(editors.Count(), models.registry.Count());
    const char* names[] = {"QV710P001",   "QV710P002", "QV710P003",   "QV710U001",  "QV710U002",
                           "QV710U003",   "QV710U004", "KRV",         "Velkar",     "VelkarPT",
                           "Velkar8A",    "Velkar8B",  "Velkar8C",    "Velkar9",    "VelkarIMP",
                           "DORIMEN",     "DORIMEN34", "DORIMENTECH", "FRASTOVENA", "FRASTOVENN",
                           "FRASTOVENPT", "Qirel",     "ZOZVelkar"};
    for (int i = 0; i < editors.Count(); ++i) EXPECT_EQ(editors.At(i)->Name, names[i]) << i;
    EXPECT_EQ(editors.At(-1), nullptr);
    EXPECT_EQ(editors.At(23), nullptr);
}

TEST(EditorList, EveryPositionBuildsOverItsNewDocumentAndEnablesTheHost) {
    for (int position = 0; position < 23; ++position) {
        OpenEditor open(position);
        ASSERT_EQ(open.result, 0) << position;
        EXPECT_TRUE(open.host.enabled) << position;
        EXPECT_FALSE(open.Rows().Empty()) << position;
    }
}

TEST(EditorList, ModelsWithoutParametersShowOneHeadingAndAcceptEverything) {
    for (int position : {1, 2, 3, 4, 5, 6, kQirelPosition}) {
        OpenEditor open(position);
        ASSERT_EQ(open.result, 0);
        ASSERT_EQ(open.Rows().Count(), 1u) << position;
        const Row& row = open.RowNamed(TInsNoParamDevices::kRowName);
        EXPECT_EQ(row.Caption(), "Нет редактируемых параметров");
        EXPECT_TRUE(row.Category());
        const auto flash = open.Model().FirmwareImage;
        const auto eeprom = open.Model().EepromImage;
        EXPECT_EQ(open.Apply("TimeReadyFire_sl1", "60"), "");
        EXPECT_EQ(open.Apply("anything", "abc"), "");
        EXPECT_EQ(open.Model().FirmwareImage, flash);
        EXPECT_EQ(open.Model().EepromImage, eeprom);
    }
}

// Every model with parameters shows its map, not a single placeholder heading.
TEST(EditorList, EveryModelWithParametersShowsItsMap) {
    for (int position : {0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}) {
        OpenEditor open(position);
        ASSERT_EQ(open.result, 0) << position;
        EXPECT_GT(open.Rows().Count(), 1u) << position;
        EXPECT_EQ(open.Rows().Find(TInsNoParamDevices::kRowName), nullptr) << position;
    }
}
