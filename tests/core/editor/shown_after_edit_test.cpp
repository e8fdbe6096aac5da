// After an accepted edit the grid shows what the device will get: every row shows what the
// document shows when it is saved and opened again, including rows that the edit changed through
// a byte or bit they share with the edited row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor_fixture.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "support/temp_folder.hpp"

namespace vertanum::testing {
namespace {

struct ShownAfterEdits {
    const char* model;   // class name without the leading T
    const char* memory;  // MEMORY keys of the file opened first
    std::vector<std::pair<const char*, const char*>> edits;
    std::vector<std::pair<const char*, const char*>> shown;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
};

std::string ModelFile(const std::string& name, const std::string& memory) {
    return "[DEVICES]\r\nName=" + name + "\r\nType=T" + name + "\r\n[MEMORY]\r\n" + memory;
}

// An editor over a file with the dependency rules run as the window runs them.
struct RulingEditor {
    RulingEditor(const std::string& model, const std::string& path)
        : open(PositionOf(model), path) {
        open.Editor().AttachTimer(&timer);
        result = open.Editor().BuildEditor(open.host, open.Model());
        timer.Fire(open.Editor().Rows());
    }
    ~RulingEditor() { open.Editor().CloseEditor(); }

    OpenEditor open;
    DependencyTimer timer;
    std::int32_t result = 0;
};

std::vector<std::pair<std::string, std::string>> ShownValues(const RowModel& rows) {
    std::vector<std::pair<std::string, std::string>> values;
    rows.ForEach([&](const Row& row, int) { values.emplace_back(row.Name(), row.Value()); });
    return values;
}

TEST(ShownAfterEditTest, EveryRowShowsWhatTheDocumentReadsBack) {
    const std::vector<ShownAfterEdits> cases = {
        // The panel stores the siren duration plus the re-intrusion time: a new siren duration
        // keeps the chosen time.
        {"Velkar", "", {{"Povtor", "5"}, {"Dlitsiren", "99"}}, {{"Povtor", "5"}}, {{0x2F23, 104}}},
        {"Velkar",
         "",
         {{"Povtor", "12"}, {"Dlitsiren", "Непрерывно"}},
         {{"Povtor", "12"}, {"Dlitsiren", "Непрерывно"}},
         {{0x2F22, 0}, {0x2F23, 12}}},
        {"Velkar",
         "",
         {{"Dlitsiren", "225"}, {"Povtor", "30"}},
         {{"Povtor", "30"}},
         {{0x2F23, 255}}},
        // The time shows whenever the difference is one the row offers, whatever the sum.
        {"Velkar", "$2F22=40\r\n$2F23=47\r\n", {}, {{"Povtor", "7"}}, {}},
        {"Velkar", "$2F22=40\r\n$2F23=90\r\n", {}, {{"Povtor", "5"}}, {}},
        // The outside-system panel keeps the time as it is.
        {"VelkarIMP",
         "",
         {{"Povtor", "7"}, {"Dlitsiren", "99"}},
         {{"Povtor", "7"}, {"Dlitsiren", "99"}},
         {{0x2F23, 7}}},
        // An autonomous slave is shown as the master; joining the network shows its bit again.
        {"Velkar",
         "$2F71=0\r\n",
         {{"ModeJob", "В составе сети \"Мирдан\""}},
         {{"TypeSegment", "Ведомый в сегменте"}},
         {{0x2F71, 2}}},
        {"Velkar",
         "$2F71=0\r\n",
         {{"ModeJob", "В составе сети \"Мирдан\""}, {"ModeJob", "Автономный"}},
         {{"TypeSegment", "Ведущий в сегменте"}},
         {{0x2F71, 1}}},
        // Both relays show the same fire bit.
        {"VelkarPT",
         "",
         {{"Rel1_p1", "1"}, {"Rel2_p1", "0"}},
         {{"Rel1_p1", "0"}, {"Rel2_p1", "0"}},
         {}},
        {"VelkarPT",
         "",
         {{"Rel2_p3", "0"}, {"Rel1_p3", "1"}},
         {{"Rel1_p3", "1"}, {"Rel2_p3", "1"}},
         {}},
        // A console subscriber byte that reads as empty stores the panel chosen.
        {"FrastovenA", "", {{"Abon5", "Доримен"}}, {{"Abon5", "Доримен"}}, {{0x0841, 0x81}}},
        {"FrastovenA",
         "$0841=130\r\n",
         {{"Abon5", "Доримен"}},
         {{"Abon5", "Доримен"}},
         {{0x0841, 0x81}}},
        {"FrastovenA",
         "$0841=128\r\n",
         {{"Abon5", "Доримен"}},
         {{"Abon5", "Доримен"}},
         {{0x0841, 0x81}}},
        {"FrastovenA", "", {{"Abon5", "Нет"}}, {{"Abon5", "Нет"}}, {{0x0841, 0x80}}},
        {"FrastovenPT",
         "",
         {{"Abon40", "Велкар с МЗАСП"}},
         {{"Abon40", "Велкар с МЗАСП"}},
         {{0x0350 + 40, 0x89}}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const std::string where = std::string(c.model) + " " + c.memory;
        RulingEditor edited(c.model, dir.Write("in.qcf", ModelFile(c.model, c.memory)));
        ASSERT_EQ(edited.result, 0) << where;
        for (const auto& [row, text] : c.edits) {
            const EditOutcome outcome = edited.open.Post(row, text);
            EXPECT_TRUE(outcome.accepted) << where << row << "=" << text << outcome.message;
            edited.timer.Fire(edited.open.Editor().Rows());
        }
        for (const auto& [row, text] : c.shown) {
            EXPECT_EQ(edited.open.RowNamed(row).Value(), text) << where << row;
        }
        for (const auto& [address, byte] : c.bytes) {
            EXPECT_EQ(edited.open.Model().FirmwareImage.at(address), byte) << where << address;
        }

        const std::string saved = dir.Path("out.qcf");
        edited.open.Model().FileName = saved;
        ASSERT_EQ(edited.open.Model().SaveConfig(), 0) << where;
        RulingEditor reopened(c.model, saved);
        ASSERT_EQ(reopened.result, 0) << where;
        EXPECT_EQ(ShownValues(edited.open.Rows()), ShownValues(reopened.open.Rows())) << where;
    }
}

}  // namespace
}  // namespace vertanum::testing
