#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/devices.hpp"
#include "framework/editor/edit_posting.hpp"
#include "framework/editor/ins_devices.hpp"

namespace vertanum {

// The bytes one image held before and after an edit: runs of changed bytes only, and the image's
// size on either side (it never changes for a model, but a restore must not trust that).
struct ImageChange {
    struct Run {
        std::size_t offset = 0;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    std::vector<Run> runs;
    std::size_t size_before = 0;
    std::size_t size_after = 0;

    // What changed from `before` to `after`.
    static ImageChange Between(const std::vector<std::uint8_t>& before,
                               const std::vector<std::uint8_t>& after);
    bool Empty() const { return runs.empty() && size_before == size_after; }
    // Whether `image` holds what this change left (after) or found (before).
    bool Holds(const std::vector<std::uint8_t>& image, bool after) const;
    // Puts the bytes of one side back into `image`.
    void Restore(std::vector<std::uint8_t>& image, bool after) const;
};

// How the rows looked at one moment, in display order: which were locked and which switched
// off. The rules and some maps set these beside the bytes, so an undone edit brings them back too.
struct RowLook {
    std::vector<std::uint8_t> flags;

    static RowLook Of(const RowModel& rows);
    // Sets the rows to this look; nothing when the rows are not the ones it was taken of.
    void ApplyTo(RowModel& rows) const;
};

// One accepted edit of the open document.
struct EditStep {
    std::string row_name;  // the row the user edited
    std::string caption;   // its caption, for the menu ("Отменить: Код мастера")
    ImageChange firmware;
    ImageChange eeprom;
    RowLook look_before;
    RowLook look_after;  // taken when the step is undone, with the rules' work in it
};

// The undo and redo of one open document: every accepted edit with the image bytes it changed
// and the look of the rows around it. Undo puts back the bytes the edit and its rules changed
// and shows them; redo does the edit again. A new edit after an undo drops what could be redone.
// The history also knows which of its states is the one last saved, so that undoing back to it
// leaves the document unmodified.
class EditHistory {
  public:
    // The oldest edits are forgotten beyond this many.
    static constexpr std::size_t kMaxSteps = 500;

    // Posts `text` as the new value of `row` (as PostRowValue does) and records the edit when it
    // was accepted and changed anything.
    EditOutcome Post(TInsDevices& editor, TDevices& model, const Row& row, const std::string& text);

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < steps_.size(); }
    // The step the next Undo or Redo acts on; nullptr when there is none.
    const EditStep* NextUndo() const;
    const EditStep* NextRedo() const;

    // Puts the images and rows back as they were before the last edit, shows the stored values,
    // runs the map's rules again and sets Modified as the saved state says. The step undone, or
    // nullptr when there is none or the images no longer hold what the step left (the history is
    // forgotten then rather than tear the images).
    const EditStep* Undo(TInsDevices& editor, TDevices& model);
    // The same forward: the edit undone last is done again.
    const EditStep* Redo(TInsDevices& editor, TDevices& model);

    // A document opened or closed: nothing to undo or redo.
    void Clear();
    // The images now are those of the document's file (opened or saved).
    void MarkSaved() { saved_ = position_; }
    // Whether the images are those of the file; false for a document never saved.
    bool AtSavedState() const { return saved_ && *saved_ == position_; }
    std::size_t Size() const { return steps_.size(); }

  private:
    const EditStep* Move(TInsDevices& editor, TDevices& model, bool forward);

    std::vector<EditStep> steps_;
    std::size_t position_ = 0;  // steps_[0, position_) are done
    std::optional<std::size_t> saved_;
};

}  // namespace vertanum
