// Undo and redo of accepted edits: the image bytes an edit changed come back, with the rows that
// show them, the rules that follow them and the locks a map set beside them.
#include <gtest/gtest.h>

#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/edit_history.hpp"
#include "velkar_round_trip.hpp"

using namespace vertanum;
using namespace vertanum::testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A built editor with its rules on a timer the test fires, and a history of its edits.
struct History {
    explicit History(int position) : open(position) {
        open.Editor().AttachTimer(&timer);
        EXPECT_EQ(open.Editor().BuildEditor(open.host, open.Model()), 0);
        Fire();
    }
    EditOutcome Post(const std::string& name, const std::string& text) {
        return history.Post(open.Editor(), open.Model(), open.RowNamed(name), text);
    }
    const EditStep* Undo() { return history.Undo(open.Editor(), open.Model()); }
    const EditStep* Redo() { return history.Redo(open.Editor(), open.Model()); }
    void Fire() { timer.Fire(open.Editor().Rows()); }
    const Row& Named(const std::string& name) { return open.RowNamed(name); }
    Bytes& Firmware() { return open.Model().FirmwareImage; }
    Bytes& Eeprom() { return open.Model().EepromImage; }

    OpenEditor open;
    DependencyTimer timer;
    EditHistory history;
};

}  // namespace

TEST(ImageChange, KeepsOnlyTheRunsThatChangedAndPutsEitherSideBack) {
    struct Case {
        const char* what;
        Bytes before;
        Bytes after;
        std::size_t runs;
    };
    for (const Case& c : {
             Case{"nothing changed", {1, 2, 3}, {1, 2, 3}, 0},
             Case{"one byte", {1, 2, 3}, {1, 9, 3}, 1},
             Case{"two runs", {1, 2, 3, 4, 5}, {7, 7, 3, 4, 8}, 2},
             Case{"grown", {1, 2}, {1, 2, 5, 6}, 1},
             Case{"shrunk", {1, 2, 5, 6}, {1, 3}, 1},
             Case{"from empty", {}, {4}, 1},
         }) {
        const ImageChange change = ImageChange::Between(c.before, c.after);
        EXPECT_EQ(change.runs.size(), c.runs) << c.what;
        EXPECT_EQ(change.Empty(), c.before == c.after) << c.what;
        EXPECT_TRUE(change.Holds(c.after, true)) << c.what;
        EXPECT_TRUE(change.Holds(c.before, false)) << c.what;
        Bytes image = c.after;
        change.Restore(image, false);
        EXPECT_EQ(image, c.before) << c.what;
        change.Restore(image, true);
        EXPECT_EQ(image, c.after) << c.what;
    }
    // Another image of the same size is not the one the change left.
    const ImageChange change = ImageChange::Between({1, 2, 3}, {1, 9, 3});
    EXPECT_FALSE(change.Holds({1, 8, 3}, true));
    EXPECT_FALSE(change.Holds({1, 9}, true));
}

TEST(EditHistory, UndoAndRedoPutTheBytesAndTheShownValueBack) {
    History h(kKrvPosition);
    const Bytes factory = h.Eeprom();
    ASSERT_TRUE(h.Post("MasterCode", "4321").accepted);
    const Bytes edited = h.Eeprom();
    ASSERT_NE(edited, factory);
    ASSERT_TRUE(h.history.CanUndo());
    EXPECT_EQ(h.history.NextUndo()->caption, "Код мастера");

    const EditStep* undone = h.Undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->row_name, "MasterCode");
    EXPECT_EQ(h.Eeprom(), factory);
    EXPECT_EQ(h.Named("MasterCode").Value(), "1234");
    EXPECT_FALSE(h.history.CanUndo());
    EXPECT_EQ(h.Undo(), nullptr);

    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_EQ(h.Eeprom(), edited);
    EXPECT_EQ(h.Named("MasterCode").Value(), "4321");
    EXPECT_FALSE(h.history.CanRedo());
    EXPECT_EQ(h.Redo(), nullptr);
}

TEST(EditHistory, StepsAreUndoneInTurnAndANewEditDropsWhatCouldBeRedone) {
    History h(kKrvPosition);
    const Bytes factory = h.Eeprom();
    ASSERT_TRUE(h.Post("MasterCode", "1111").accepted);
    const Bytes first = h.Eeprom();
    ASSERT_TRUE(h.Post("AccessCode3", "2222").accepted);
    ASSERT_TRUE(h.Post("Partition2_5", "1").accepted);
    EXPECT_EQ(h.history.Size(), 3u);

    ASSERT_NE(h.Undo(), nullptr);
    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_EQ(h.Eeprom(), first);
    EXPECT_EQ(h.Named("AccessCode3").Value(), "0000");
    EXPECT_EQ(h.Named("Partition2_5").Value(), "0");
    ASSERT_TRUE(h.Post("Addr", h.Named("Addr").Items().back()).accepted);
    EXPECT_FALSE(h.history.CanRedo());
    EXPECT_EQ(h.history.Size(), 2u);
    ASSERT_NE(h.Undo(), nullptr);
    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_EQ(h.Eeprom(), factory);
}

TEST(EditHistory, RefusedAndUnchangingEditsLeaveNothingToUndo) {
    History h(kKrvPosition);
    EXPECT_FALSE(h.Post("MasterCode", "12a4").accepted);
    EXPECT_TRUE(h.Post("MasterCode", "1234").accepted);  // the value it already has
    EXPECT_FALSE(h.history.CanUndo());
}

// A loop's purpose decides which of its rows apply; undoing it brings the bytes back and the
// rules switch the rows as they were.
TEST(EditHistory, UndoOfALoopPurposeRunsTheRulesAgain) {
    History h(kVelkarPosition);
    const Bytes factory = h.Firmware();
    ASSERT_TRUE(h.Post("Naz_sl3", "Охранный").accepted);
    h.Fire();
    ASSERT_TRUE(h.Named("Typ_iz3").Category());
    ASSERT_FALSE(h.Named("Zadpost3").Category());

    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_EQ(h.Firmware(), factory);
    EXPECT_EQ(h.Named("Naz_sl3").Value(), "Пожарный");
    EXPECT_TRUE(h.timer.Armed());
    h.Fire();
    EXPECT_FALSE(h.Named("Typ_iz3").Category());
    EXPECT_TRUE(h.Named("Zadpost3").Category());
    EXPECT_TRUE(h.Named("Zadvxod3").Category());

    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_EQ(h.Firmware()[0x2F26], 0xFF & ~(1 << 2));
    h.Fire();
    EXPECT_TRUE(h.Named("Typ_iz3").Category());
    EXPECT_FALSE(h.Named("Zadpost3").Category());
}

// The special mode of К4 stores three settings beside its own bit and locks their rows; undo
// gives back all four and unlocks the rows, redo locks them again.
TEST(EditHistory, UndoOfTheSpecialModeGivesBackWhatItFixedAndUnlocksTheRows) {
    History h(kVelkarPosition);
    ASSERT_TRUE(h.Post("Snrel4", "Включить").accepted);
    const Bytes before = h.Firmware();
    ASSERT_TRUE(h.Post("Sp_rely4", "1").accepted);
    ASSERT_TRUE(h.Named("Nachrel4").ReadOnly());
    const Bytes fixed = h.Firmware();

    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_EQ(h.Firmware(), before);
    for (const char* row : {"Nachrel4", "Snit_rel4", "Snrel4"}) {
        EXPECT_FALSE(h.Named(row).ReadOnly()) << row;
    }
    EXPECT_EQ(h.Named("Snrel4").Value(), "Включить");
    EXPECT_EQ(h.Named("Sp_rely4").Value(), "0");

    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_EQ(h.Firmware(), fixed);
    EXPECT_TRUE(h.Named("Nachrel4").ReadOnly());
    EXPECT_EQ(h.Named("Snrel4").Value(), "Выключить");
}

TEST(EditHistory, UndoingBackToTheSavedStateLeavesTheDocumentUnmodified) {
    History h(kKrvPosition);
    TDevices& model = h.open.Model();
    h.history.MarkSaved();
    model.Modified = false;
    ASSERT_TRUE(h.Post("MasterCode", "1111").accepted);
    EXPECT_TRUE(model.Modified);
    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_FALSE(model.Modified);
    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_TRUE(model.Modified);

    // Saved after the edit: undoing it is a change again, redoing it is not.
    h.history.MarkSaved();
    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_TRUE(model.Modified);
    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_FALSE(model.Modified);

    // A new edit after an undo past the saved state: the saved state is out of reach.
    ASSERT_NE(h.Undo(), nullptr);
    ASSERT_TRUE(h.Post("MasterCode", "2222").accepted);
    ASSERT_NE(h.Undo(), nullptr);
    EXPECT_TRUE(model.Modified);
    ASSERT_NE(h.Redo(), nullptr);
    EXPECT_TRUE(model.Modified);
}

TEST(EditHistory, ImagesChangedBehindItsBackAreNeverTornApart) {
    History h(kKrvPosition);
    ASSERT_TRUE(h.Post("MasterCode", "4321").accepted);
    const std::size_t changed = h.history.NextUndo()->eeprom.runs.front().offset;
    h.Eeprom()[changed] ^= 0xFF;
    const Bytes now = h.Eeprom();
    EXPECT_EQ(h.Undo(), nullptr);
    EXPECT_EQ(h.Eeprom(), now);
    EXPECT_FALSE(h.history.CanUndo());
    EXPECT_FALSE(h.history.CanRedo());
}

TEST(EditHistory, KeepsTheLatestStepsOnly) {
    History h(kKrvPosition);
    h.history.MarkSaved();
    for (std::size_t n = 0; n < EditHistory::kMaxSteps + 3; ++n) {
        ASSERT_TRUE(h.Post("MasterCode", n % 2 ? "1111" : "2222").accepted) << n;
    }
    EXPECT_EQ(h.history.Size(), EditHistory::kMaxSteps);
    std::size_t undone = 0;
    while (h.Undo()) ++undone;
    EXPECT_EQ(undone, EditHistory::kMaxSteps);
    // The three oldest edits are forgotten: undoing stops at the value the third one left.
    EXPECT_EQ(h.Named("MasterCode").Value(), "2222");
    EXPECT_TRUE(h.open.Model().Modified);
}
