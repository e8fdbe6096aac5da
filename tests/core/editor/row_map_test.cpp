#include "framework/editor/row_map.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/conversion_error.hpp"
#include "framework/editor/code_table.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/row_model.hpp"
#include "framework/editor/standard_codecs.hpp"

namespace vertanum::rowmap {
namespace {

class Memory16 : public TDevices {
  public:
    Memory16() : TDevices(DeviceContext{}) {
        FirmwareImage.assign(16, 0);
        EepromImage.assign(4, 0);
    }
    std::string ClassName() const override { return "Memory16"; }
};

constexpr MemorySizes kSizes{16, 4};

using Silent = SilentProgress;

const Codec kIncomplete{.name = "Incomplete", .kind = RowKind::Pick};

struct BadTable {
    const char* what;
    std::function<std::vector<Node>()> rows;
};

class RowMapRefusesBadTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(RowMapRefusesBadTable, WhenItIsMade) {
    EXPECT_THROW(Map(GetParam().rows(), kSizes), std::logic_error) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RowMapRefusesBadTable,
    ::testing::Values(
        BadTable{
            "a value row without a codec's functions",
            [] { return std::vector<Node>{Value(kIncomplete, "A", "a", {0}, NumberItems(0, 1))}; }},
        BadTable{"two value rows of one Name, one under a heading",
                 [] {
                     return std::vector<Node>{Check("A", "a", {0, 1}),
                                              Heading("H", "h", {Check("A", "a", {1, 0})})};
                 }},
        BadTable{"a byte past the program memory",
                 [] {
                     return std::vector<Node>{Check("A", "a", {16, 0})};
                 }},
        BadTable{
            "a field running past its memory",
            [] {
                return std::vector<Node>{Value(kNumber, "A", "a", {14, 0, 3}, NumberItems(0, 9))};
            }},
        BadTable{"a byte past the EEPROM",
                 [] {
                     return std::vector<Node>{Check("A", "a", {4, 0, 1, Memory::Eeprom})};
                 }},
        BadTable{"a bit beyond 7",
                 [] {
                     return std::vector<Node>{Check("A", "a", {0, 8})};
                 }},
        BadTable{"a pick row without items",
                 [] { return std::vector<Node>{Value(kNumber, "A", "a", {0})}; }},
        BadTable{"two check rows on one bit",
                 [] {
                     return std::vector<Node>{Check("A", "a", {2, 3}), Check("B", "b", {2, 3})};
                 }},
        BadTable{"a check row on a bit of a number's byte",
                 [] {
                     return std::vector<Node>{
                         Value(kNumber, "N", "n", {0, 0, 2}, NumberItems(0, 9)),
                         Check("A", "a", {1, 7})};
                 }},
        BadTable{"interleaved codes whose bits meet",
                 [] {
                     Node a = Value(kNumber, "A", "a", {0}, NumberItems(0, 9));
                     Node b = Value(kNumber, "B", "b", {0}, NumberItems(0, 9));
                     a.place.mask = 0x55;
                     b.place.mask = 0x11;
                     return std::vector<Node>{a, b};
                 }},
        BadTable{"a shared bit declared with a row the map lacks",
                 [] {
                     Node b = Check("B", "b", {0, 0});
                     b.same_bit_as = "C";
                     return std::vector<Node>{Check("A", "a", {0, 0}), b};
                 }},
        BadTable{"an edit showing again a row the map lacks",
                 [] {
                     Node a = Check("A", "a", {0, 0});
                     a.shows_again = {"H"};
                     return std::vector<Node>{a, Heading("H", "h", {Check("B", "b", {0, 1})})};
                 }},
        BadTable{"an edit fixing a row the map lacks", [] {
                     Node a = Check("A", "a", {0, 0});
                     a.fixes_while_checked = {{"B", "1"}, {"C", "0"}};
                     return std::vector<Node>{a, Check("B", "b", {0, 1})};
                 }}));

TEST(RowMap, RefusesRulesNamingARowItLacksWhenItIsMade) {
    auto rows = [] { return std::vector<Node>{Heading("H", "h", {Check("A", "a", {0, 0})})}; };
    EXPECT_NO_THROW(Map(rows(), kSizes, {"A"}));
    EXPECT_THROW(Map(rows(), kSizes, {"A", "H"}), std::logic_error);
    EXPECT_THROW(Map(rows(), kSizes, {"B"}), std::logic_error);
}

TEST(RowMap, AcceptsBitsItsTableDeclaresSharedAndCodesThatInterleave) {
    Node second = Check("B", "b", {0, 2});
    second.same_bit_as = "A";
    Node third = Check("C", "c", {0, 2});
    third.same_bit_as = "A";
    Node loop1 = Value(kNumber, "L1", "l1", {1}, NumberItems(0, 9));
    Node loop2 = Value(kNumber, "L2", "l2", {1}, NumberItems(0, 9));
    loop1.place.mask = 0x55;
    loop2.place.mask = 0xAA;
    EXPECT_NO_THROW(Map(
        {Check("A", "a", {0, 2}), second, third, Check("D", "d", {0, 3}), loop1, loop2}, kSizes));
}

// What a file that keeps only some bytes would lose, by the rows' Names.
TEST(RowMap, NamesTheRowsWhoseBytesLieOutsideTheStoredOnes) {
    const Map map({Check("A", "a", {0, 1}), Value(kNumber, "W", "w", {2, 0, 2}, NumberItems(0, 9)),
                   Check("E", "e", {0, 0, 1, Memory::Eeprom}), Fixed("F", "f", "всегда")},
                  kSizes);
    EXPECT_EQ(RowsOutside(map, Memory::Program, {0, 2, 3}), std::vector<std::string>{});
    EXPECT_EQ(RowsOutside(map, Memory::Program, {0, 2}), std::vector<std::string>{"W"});
    EXPECT_EQ(RowsOutside(map, Memory::Program, {}), (std::vector<std::string>{"A", "W"}));
    EXPECT_EQ(RowsOutside(map, Memory::Eeprom, {}), std::vector<std::string>{"E"});
}

TEST(RowMap, AcceptsHeadingsOfOneNameAndFixedRowsWithoutPlace) {
    EXPECT_NO_THROW(Map({Heading("H", "h", {Check("A", "a", {15, 7})}), Heading("H", "h"),
                         Fixed("F", "f", "всегда"), Check("E", "e", {3, 0, 1, Memory::Eeprom})},
                        kSizes));
}

// The builder and the encoder read the same entry: a row shows what was stored, in the memory
// and at the bit its entry names, and nothing else moves.
TEST(RowMap, BuildsAndStoresFromOneEntry) {
    const Map map({Heading("Top", "Верх",
                           {Value(kAddress, "Addr", "Адрес", {2}, NumberItems(1, 31)),
                            Check("Flag", "Флаг", {3, 1, 1, Memory::Eeprom})}),
                   Value(kBitItem, "Mode", "Режим", {5, 6}, MakeItems({"выкл", "вкл"}))},
                  kSizes);
    Memory16 model;
    std::string error;
    ASSERT_EQ(map.Apply("Addr", "17", error, model), map.ValueRow("Addr"));
    ASSERT_EQ(map.Apply("Flag", "1", error, model), map.ValueRow("Flag"));
    ASSERT_EQ(map.Apply("Mode", "вкл", error, model), map.ValueRow("Mode"));
    EXPECT_EQ(error, "");

    std::vector<std::uint8_t> program(16, 0), eeprom(4, 0);
    program[2] = 17;
    program[5] = 0x40;
    eeprom[3] = 0x02;
    EXPECT_EQ(model.FirmwareImage, program);
    EXPECT_EQ(model.EepromImage, eeprom);

    RowModel rows;
    Silent progress;
    map.Build(rows, model, progress);
    ASSERT_NE(rows.Find("Addr"), nullptr);
    EXPECT_EQ(rows.Find("Addr")->Value(), "17");
    EXPECT_EQ(rows.Find("Addr")->Parent(), rows.Find("Top"));
    EXPECT_TRUE(rows.Find("Flag")->Checked());
    EXPECT_EQ(rows.Find("Mode")->Value(), "вкл");
    EXPECT_EQ(map.ValueRows().size(), 3u);
}

TEST(RowMap, RefusesWhatItCannotStoreAndIgnoresNamesItLacks) {
    const Map map({Value(kAddress, "Addr", "Адрес", {2}, NumberItems(1, 31)),
                   Value(kNumber, "N", "Число", {4}, NumberItems(0, 9)), Fixed("F", "f", "x")},
                  kSizes);
    Memory16 model;
    std::string error;
    EXPECT_EQ(map.Apply("Addr", "32", error, model), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(map.Apply("Nowhere", "1", error, model), nullptr);
    EXPECT_EQ(map.Apply("F", "x", error, model), nullptr);
    EXPECT_THROW(map.Apply("N", "пять", error, model), ConversionError);
    EXPECT_EQ(model.FirmwareImage, std::vector<std::uint8_t>(16, 0));
}

TEST(RowMap, MovesTheProgressAsItsEntriesSay) {
    const Map map({ProgressHeading("H", "h", {Advancing(Check("A", "a", {0, 0}), 3)}, 10)}, kSizes);
    Memory16 model;
    RowModel rows;
    Silent progress;
    map.Build(rows, model, progress);
    EXPECT_EQ(progress.Position(), 13);
}

// A codec reads its node's table only as the type it was given: a table of another type (or
// none) is a fault of the map, reported, never read as something it is not.
TEST(RowMap, GivesANodesTableOnlyAsItsOwnType) {
    const CodeTable codes({{7, "семь"}}, 0);
    const int number = 7;
    Node row = Value(kNumber, "A", "a", {0}, NumberItems(0, 9));
    EXPECT_THROW(row.Table<CodeTable>(), std::logic_error);
    row.table = TableRef::Of(codes);
    EXPECT_EQ(&row.Table<CodeTable>(), &codes);
    EXPECT_EQ(row.Table<CodeTable>().TextOf(7), "семь");
    EXPECT_THROW(row.Table<int>(), std::logic_error);
    row.table = TableRef::Of(number);
    EXPECT_EQ(row.Table<int>(), 7);
    EXPECT_THROW(row.Table<CodeTable>(), std::logic_error);
}

// The pieces the families share: the address row, and the codecs whose families differed only
// in whether blanks, a byte past the list or a number past 255 are taken.
TEST(RowMap, SharedCodecsStoreAndShowAsTheirEntriesSay) {
    Memory16 model;
    std::string error;
    const Node address = AddressRow(2);
    EXPECT_EQ(address.name, "Addr");
    EXPECT_EQ(address.caption, "Адрес прибора в системе");
    EXPECT_TRUE(address.codec->apply(address, " 17 ", error, model));
    EXPECT_EQ(model.FirmwareImage[2], 17);
    EXPECT_FALSE(address.codec->apply(address, "117", error, model));
    EXPECT_EQ(error, kCheckInputText);

    const Node trimmed = Value(kTrimmedNumber, "T", "t", {3}, NumberItems(0, 255));
    error.clear();
    EXPECT_TRUE(trimmed.codec->apply(trimmed, " 300 ", error, model));
    EXPECT_EQ(model.FirmwareImage[3], 300 & 0xFF);
    EXPECT_EQ(Decode(trimmed, model), "44");

    const Node item_or_number =
        Value(kItemOrNumberAtByte, "N", "n", {4}, NoneThenNumbers("Нет", 3));
    EXPECT_TRUE(item_or_number.codec->apply(item_or_number, "Нет", error, model));
    EXPECT_EQ(Decode(item_or_number, model), "Нет");
    model.FirmwareImage[4] = 9;  // past the list: its number
    EXPECT_EQ(Decode(item_or_number, model), "9");

    const Node within = Value(kItemAtByteWithin255, "W", "w", {5}, NoneThenNumbers("Нет", 255));
    EXPECT_TRUE(within.codec->apply(within, "255", error, model));
    EXPECT_EQ(model.FirmwareImage[5], 255);
    EXPECT_FALSE(within.codec->apply(within, "256", error, model));
    EXPECT_EQ(error, kCheckInputText);
    EXPECT_EQ(model.FirmwareImage[5], 255);
    model.FirmwareImage[5] = 0;
    EXPECT_EQ(Decode(within, model), "Нет");

    const Node check = Value(kCheckNumber, "C", "c", {6, 3});
    EXPECT_TRUE(check.codec->apply(check, "1", error, model));
    EXPECT_EQ(model.FirmwareImage[6], 0x08);
    EXPECT_FALSE(check.codec->apply(check, "2", error, model));
    EXPECT_EQ(model.FirmwareImage[6], 0x08);
    EXPECT_THROW(check.codec->apply(check, "x", error, model), ConversionError);

    const Node byte_unless_first = Value(kByteUnlessFirst, "B", "b", {7, 0}, TwoTexts("Нет", "Да"));
    model.FirmwareImage[7] = 0xF0;
    EXPECT_TRUE(byte_unless_first.codec->apply(byte_unless_first, "Да", error, model));
    EXPECT_EQ(model.FirmwareImage[7], 1);
    EXPECT_TRUE(byte_unless_first.codec->apply(byte_unless_first, "Нет", error, model));
    EXPECT_EQ(model.FirmwareImage[7], 0);
}

TEST(RowMap, SpellsANameFromItsTemplate) {
    struct Case {
        const char* name_template;
        std::initializer_list<int> numbers;
        const char* name;
    };
    const Case cases[] = {
        {"Razd{e}_1_{g}", {63, 8}, "Razd63_1_8"},
        {"Rel2_p{n}", {1}, "Rel2_p1"},
        {"Partition{u}_{p}", {45, 32}, "Partition45_32"},
        {"MasterCode", {}, "MasterCode"},
    };
    for (const Case& c : cases) EXPECT_EQ(Spell(c.name_template, c.numbers), c.name);
}

TEST(RowMap, RefusesATemplateItsNumbersDoNotFill) {
    EXPECT_THROW(Spell("Razd{e}_1_{g}", {63}), std::logic_error);
    EXPECT_THROW(Spell("Rel2_p{n}", {1, 2}), std::logic_error);
    EXPECT_THROW(Spell("Rel2_p{n", {1}), std::logic_error);
}

}  // namespace
}  // namespace vertanum::rowmap
