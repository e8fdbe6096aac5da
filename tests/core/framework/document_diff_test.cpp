// Comparing two documents of one model: the rows whose shown values differ (a rule's consequences
// among them), the image bytes no row shows, and the keys of the files the model does not own.
#include "framework/document_diff.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/document_diff_text.hpp"
#include "framework/document_to_compare.hpp"
#include "framework/editor/edit_posting.hpp"
#include "support/model_fixture.hpp"
#include "support/temp_folder.hpp"
#include "text/cp1251.hpp"

namespace vertanum {
namespace {

using testing::Models;
using testing::TempFolder;

// A new document of `model` saved as `path`.
void SaveNew(const std::string& model, const std::string& path) {
    Models models;
    TDevices& m = models.New(testing::PositionOf(model));
    m.FileName = path;
    m.SaveAsNewFile = true;
    ASSERT_EQ(m.SaveConfig(), 0);
}

std::unique_ptr<DocumentToCompare> Open(const std::string& path) {
    static const resources::ResourceStore resources("");
    std::string why;
    auto document = DocumentToCompare::Open(path, resources, why);
    EXPECT_TRUE(document) << why;
    return document;
}

// The document at `from` with the edits posted as the grid posts them (the rules each arms run
// before the next), saved as `to`.
void SaveEdited(const std::string& from,
                const std::vector<std::pair<std::string, std::string>>& edits,
                const std::string& to) {
    auto document = Open(from);
    ASSERT_TRUE(document);
    for (const auto& [name, value] : edits) {
        const EditOutcome outcome =
            PostRowValue(document->Editor(), document->Model(), name, value);
        ASSERT_TRUE(outcome.accepted) << name << ": " << outcome.message;
        if (DependencyTimer* timer = document->Editor().Timer(); timer && timer->Armed()) {
            timer->Fire(document->Editor().Rows());
        }
    }
    document->Model().FileName = to;
    document->Model().SaveAsNewFile = true;
    ASSERT_EQ(document->Model().SaveConfig(), 0);
}

// "$00F7=12" replaced by "$00F7=<value>" in the text of a file.
std::string WithKey(std::string text, const std::string& key, const std::string& value) {
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) throw std::runtime_error("no key " + key);
    const std::size_t end = text.find('\r', at + 1);
    return text.replace(at + 1, end - at - 1, key + "=" + value);
}

DocumentDiff Compare(const std::string& path_a, const std::string& path_b) {
    auto a = Open(path_a);
    auto b = Open(path_b);
    if (!a || !b) return {};
    return CompareDocuments({a->Model(), a->Rows(), &a->File()}, b->Editor(), b->Model(),
                            &b->File());
}

// The differences in short: "row NAME: A|B", "bytes RANGE", "key [SECTION] KEY: A|B".
std::vector<std::string> InShort(const DocumentDiff& diff) {
    std::vector<std::string> lines;
    for (const auto& row : diff.rows) {
        lines.push_back("row " + row.name + ": " + row.value_a + "|" + row.value_b);
    }
    for (const auto& range : diff.bytes) lines.push_back("bytes " + ByteRangeText(range));
    for (const auto& key : diff.keys) {
        lines.push_back("key [" + key.section + "] " + key.key + ": " + KeyValueText(key.value_a) +
                        "|" + KeyValueText(key.value_b));
    }
    return lines;
}

TEST(DocumentDiff, EveryModelsNewDocumentIsTheSameAsItself) {
    TempFolder dir;
    Models models;
    for (int i = 0; i < models.registry.Count(); ++i) {
        const std::string model = models.At(i).ClassName();
        SCOPED_TRACE(model);
        SaveNew(model, dir.Path("a.qcf"));
        dir.Write("b.qcf", dir.Read("a.qcf"));
        const DocumentDiff diff = Compare(dir.Path("a.qcf"), dir.Path("b.qcf"));
        EXPECT_TRUE(diff.Same()) << ::testing::PrintToString(InShort(diff));
    }
}

struct Pair {
    const char* what;
    const char* model;
    // Posted to B before it is saved.
    std::vector<std::pair<std::string, std::string>> edits;
    // Then done to B's text.
    std::function<std::string(std::string)> text;
    std::vector<std::string> expected;
};

std::string Unchanged(std::string text) {
    return text;
}

std::vector<Pair> Pairs() {
    return {
        {"KRV, one row", "KRV", {{"MasterCode", "4321"}}, Unchanged, {"row MasterCode: 1234|4321"}},
        {"QV710, one row",
         "QV710P001",
         {{"TimeResetFire", "5"}},
         Unchanged,
         {"row TimeResetFire: 3|5"}},
        {"Frastoven, one row",
         "FrastovenA",
         {{"Abon1", "Доримен"}},
         Unchanged,
         {"row Abon1: Нет|Доримен"}},
        {"ZOZ Velkar, one row", "ZOZVelkar", {{"Klapan1", "7"}}, Unchanged, {"row Klapan1: 5|7"}},
        {"Dorimen, one row", "DORIMEN", {{"Addr", "11"}}, Unchanged, {"row Addr: 10|11"}},
        {"Velkar, a rule's consequences",
         "Velkar",
         {{"Naz_sl1", "Охранный"}},
         Unchanged,
         {"row Naz_sl1: Пожарный|Охранный", "row Typ_iz1: Пассивный|(отключено)",
          "row Zadvklsl1: 13|(отключено)", "row Zadpost1: (отключено)|35",
          "row Zadvxod1: (отключено)|35"}},
        {"Dorimen, a rule's consequences",
         "DORIMEN",
         {{"Type_sl1", "Пожарный активный"}},
         Unchanged,
         {"row Type_sl1: Охранный|Пожарный активный", "row Replay_sl1: (отключено)|Перезапрос",
          "row Tamper_sensor1: [ ]|(отключено)", "row Zadvh_sl1: 30|(отключено)",
          "row Zadpos_sl1: 60|(отключено)", "row TimeReadyFire_sl1: (отключено)|12",
          "row TimeResetFire: (отключено)|3"}},
        {"KRV, a byte no row shows",
         "KRV",
         {},
         [](std::string text) { return WithKey(std::move(text), "$00F7", "77"); },
         {"bytes EEPROM 0x00F7 (байт: 1)"}},
        {"Velkar, a byte no row shows beside a row",
         "Velkar",
         {{"Naz_sl8", "Охранный"}},
         [](std::string text) { return WithKey(std::move(text), "$2F72", "5"); },
         {"row Naz_sl8: Пожарный|Охранный", "row Typ_iz8: Активный|(отключено)",
          "row Zadvklsl8: 13|(отключено)", "row Zadpost8: (отключено)|5",
          "row Zadvxod8: (отключено)|1", "bytes flash 0x2F72 (байт: 1)"}},
        {"Qirel, keys no model owns",
         "QIREL",
         {},
         [](std::string text) {
             return text + text::Utf8ToCp1251OrThrow("\r\n[Объект]\r\nАдрес=ул. Садовая, 1\r\n");
         },
         {"key [Объект] Адрес: нет|«ул. Садовая, 1»"}},
        {"KRV, keys no model owns, one of them in a section the model owns",
         "KRV",
         {},
         [](std::string text) {
             text = WithKey(std::move(text), "Name", "KRV\r\nComment=site 12");
             return text + "[Extra]\r\nNote=x\r\n";
         },
         {"key [DEVICES] Comment: нет|«site 12»", "key [Extra] Note: нет|«x»"}},
    };
}

TEST(DocumentDiff, EachPairShowsWhatDiffers) {
    TempFolder dir;
    for (const Pair& pair : Pairs()) {
        SCOPED_TRACE(pair.what);
        SaveNew(pair.model, dir.Path("a.qcf"));
        SaveEdited(dir.Path("a.qcf"), pair.edits, dir.Path("b.qcf"));
        dir.Write("b.qcf", pair.text(dir.Read("b.qcf")));
        EXPECT_EQ(InShort(Compare(dir.Path("a.qcf"), dir.Path("b.qcf"))), pair.expected);
    }
}

TEST(DocumentDiff, AKeyNoModelOwnsCountsOnlyWhereItsValuesDiffer) {
    TempFolder dir;
    SaveNew("KRV", dir.Path("a.qcf"));
    const std::string krv = dir.Read("a.qcf");
    // The same in both, written in another case in one: the same key.
    dir.Write("a.qcf", krv + "[Extra]\r\nSame=1\r\nNote=a\r\nGone=1\r\n");
    dir.Write("b.qcf", krv + "[EXTRA]\r\nsame=1\r\nNote=b\r\n$FFFF=3\r\n");
    EXPECT_EQ(InShort(Compare(dir.Path("a.qcf"), dir.Path("b.qcf"))),
              (std::vector<std::string>{"key [Extra] Note: «a»|«b»", "key [Extra] Gone: «1»|нет",
                                        "key [EXTRA] $FFFF: нет|«3»"}));
}

TEST(DocumentDiff, BytesInARowAreFoundAmongManyThatNoRowShows) {
    TempFolder dir;
    SaveNew("KRV", dir.Path("a.qcf"));
    SaveEdited(dir.Path("a.qcf"), {{"MasterCode", "4321"}}, dir.Path("b.qcf"));
    // Neighbouring bytes no row shows make one range.
    std::string text = dir.Read("b.qcf");
    for (const char* key : {"$00F6", "$00F7"}) text = WithKey(std::move(text), key, "9");
    dir.Write("b.qcf", text);
    EXPECT_EQ(InShort(Compare(dir.Path("a.qcf"), dir.Path("b.qcf"))),
              (std::vector<std::string>{"row MasterCode: 1234|4321",
                                        "bytes EEPROM 0x00F6–0x00F7 (байт: 2)"}));
}

std::vector<std::string> ShownValues(const RowModel& rows) {
    std::vector<std::string> values;
    rows.ForEach([&](const Row& row, int) { values.push_back(ShownRowValue(row).value_or("")); });
    return values;
}

TEST(DocumentDiff, TheSecondDocumentIsLeftAsItWas) {
    TempFolder dir;
    SaveNew("Velkar", dir.Path("a.qcf"));
    SaveEdited(dir.Path("a.qcf"), {{"Naz_sl1", "Охранный"}}, dir.Path("b.qcf"));
    auto a = Open(dir.Path("a.qcf"));
    auto b = Open(dir.Path("b.qcf"));
    ASSERT_TRUE(a && b);
    const auto firmware = b->Model().FirmwareImage;
    const std::vector<std::string> shown = ShownValues(b->Rows());
    const DocumentDiff diff =
        CompareDocuments({a->Model(), a->Rows(), &a->File()}, b->Editor(), b->Model(), &b->File());
    EXPECT_FALSE(diff.Same());
    EXPECT_EQ(b->Model().FirmwareImage, firmware);
    EXPECT_EQ(ShownValues(b->Rows()), shown);
}

TEST(DocumentDiff, TheTextNamesEachDifferenceWithBothValues) {
    DocumentDiff diff;
    diff.rows.push_back({"MasterCode", "Коды › Код мастера", "1234", "4321"});
    diff.bytes.push_back({ImageMemory::Eeprom, 0xF7, 0xF7});
    diff.keys.push_back({"Extra", "Note", std::nullopt, "x\x1b"});
    EXPECT_EQ(DocumentDiffText(diff, "a.qcf", "b.qcf"),
              "A: a.qcf\nB: b.qcf\n"
              "\nРазличаются параметры (1):\n"
              "  Коды › Код мастера  [MasterCode]\n      A: 1234\n      B: 4321\n"
              "\nРазличаются байты образов, которых не показывает ни один параметр (1):\n"
              "  EEPROM 0x00F7 (байт: 1)\n"
              "\nРазличаются ключи файлов, которыми модель не владеет (1):\n"
              "  [Extra] Note\n      A: нет\n      B: «x\\x1B»\n");
    EXPECT_EQ(DocumentDiffText({}, "a.qcf", "b.qcf"),
              "A: a.qcf\nB: b.qcf\n\nДокументы совпадают.\n");
}

TEST(DocumentDiff, AFileThatCannotBeComparedIsRefusedWithAReason) {
    TempFolder dir;
    dir.Write("x.qcf", "[DEVICES]\r\nType=TNothing\r\n");
    ASSERT_EQ(::mkfifo(dir.Path("pipe.qcf").c_str(), 0600), 0);
    static const resources::ResourceStore resources("");
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"x.qcf", "не является файлом конфигурации"},
        {"gone.qcf", "не найдены"},
        // Refused at once, never waited on.
        {"pipe.qcf", "pipe.qcf"},
        {"", "папка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(DocumentToCompare::Open(dir.Path(c.name), resources, why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace vertanum
