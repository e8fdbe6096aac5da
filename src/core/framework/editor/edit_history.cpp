#include "framework/editor/edit_history.hpp"

#include <algorithm>

namespace vertanum {
namespace {

constexpr std::uint8_t kLocked = 1;
constexpr std::uint8_t kSwitchedOff = 2;

const std::vector<std::uint8_t>& Side(const ImageChange::Run& run, bool after) {
    return after ? run.after : run.before;
}

}  // namespace

ImageChange ImageChange::Between(const std::vector<std::uint8_t>& before,
                                 const std::vector<std::uint8_t>& after) {
    ImageChange change;
    change.size_before = before.size();
    change.size_after = after.size();
    const std::size_t longest = std::max(before.size(), after.size());
    // A byte beyond one side's end counts as changed; that side simply has no byte there.
    auto differs = [&](std::size_t i) {
        return i >= before.size() || i >= after.size() || before[i] != after[i];
    };
    for (std::size_t i = 0; i < longest;) {
        if (!differs(i)) {
            ++i;
            continue;
        }
        Run run;
        run.offset = i;
        for (; i < longest && differs(i); ++i) {
            if (i < before.size()) run.before.push_back(before[i]);
            if (i < after.size()) run.after.push_back(after[i]);
        }
        change.runs.push_back(std::move(run));
    }
    return change;
}

bool ImageChange::Holds(const std::vector<std::uint8_t>& image, bool after) const {
    if (image.size() != (after ? size_after : size_before)) return false;
    return std::all_of(runs.begin(), runs.end(), [&](const Run& run) {
        const auto& bytes = Side(run, after);
        return run.offset + bytes.size() <= image.size() &&
               std::equal(bytes.begin(), bytes.end(),
                          image.begin() + static_cast<std::ptrdiff_t>(run.offset));
    });
}

void ImageChange::Restore(std::vector<std::uint8_t>& image, bool after) const {
    image.resize(after ? size_after : size_before);
    for (const Run& run : runs) {
        const auto& bytes = Side(run, after);
        if (run.offset + bytes.size() > image.size()) continue;
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(run.offset));
    }
}

RowLook RowLook::Of(const RowModel& rows) {
    RowLook look;
    look.flags.reserve(rows.Count());
    rows.ForEach([&](const Row& row, int) {
        look.flags.push_back(static_cast<std::uint8_t>((row.ReadOnly() ? kLocked : 0) |
                                                       (row.Category() ? kSwitchedOff : 0)));
    });
    return look;
}

void RowLook::ApplyTo(RowModel& rows) const {
    const std::vector<Row*> order = rows.DisplayOrder();
    if (order.size() != flags.size()) return;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Row& row = *order[i];
        const bool locked = (flags[i] & kLocked) != 0;
        const bool off = (flags[i] & kSwitchedOff) != 0;
        if (row.ReadOnly() != locked) row.SetReadOnly(locked);
        if (row.Category() != off) row.SetCategory(off);
    }
}

EditOutcome EditHistory::Post(TInsDevices& editor, TDevices& model, const Row& row,
                              const std::string& text) {
    const std::vector<std::uint8_t> firmware = model.FirmwareImage;
    const std::vector<std::uint8_t> eeprom = model.EepromImage;
    const RowModel* rows = editor.Rows();
    RowLook look = rows ? RowLook::Of(*rows) : RowLook{};
    // The row may go with the rows it belongs to; what the step keeps of it is copied first.
    std::string name = row.Name();
    std::string caption = row.Caption();
    EditOutcome outcome = PostRowValue(editor, model, row, text);
    if (!outcome.accepted) return outcome;

    EditStep step;
    step.firmware = ImageChange::Between(firmware, model.FirmwareImage);
    step.eeprom = ImageChange::Between(eeprom, model.EepromImage);
    // A value that stores the bytes already there leaves nothing to undo.
    if (step.firmware.Empty() && step.eeprom.Empty()) return outcome;
    step.row_name = std::move(name);
    step.caption = std::move(caption);
    step.look_before = std::move(look);

    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_), steps_.end());
    // The saved state was among the steps just dropped: no undo can reach it now.
    if (saved_ && *saved_ > position_) saved_.reset();
    steps_.push_back(std::move(step));
    ++position_;
    if (steps_.size() > kMaxSteps) {
        steps_.erase(steps_.begin());
        --position_;
        if (saved_) saved_ = *saved_ == 0 ? std::nullopt : std::optional(*saved_ - 1);
    }
    return outcome;
}

const EditStep* EditHistory::NextUndo() const {
    return CanUndo() ? &steps_[position_ - 1] : nullptr;
}

const EditStep* EditHistory::NextRedo() const {
    return CanRedo() ? &steps_[position_] : nullptr;
}

const EditStep* EditHistory::Undo(TInsDevices& editor, TDevices& model) {
    return CanUndo() ? Move(editor, model, false) : nullptr;
}

const EditStep* EditHistory::Redo(TInsDevices& editor, TDevices& model) {
    return CanRedo() ? Move(editor, model, true) : nullptr;
}

const EditStep* EditHistory::Move(TInsDevices& editor, TDevices& model, bool forward) {
    EditStep& step = steps_[forward ? position_ : position_ - 1];
    // The images must hold what the step is taken back from; anything else changed them behind
    // the history's back, and putting old bytes over them would mix two states.
    if (!step.firmware.Holds(model.FirmwareImage, !forward) ||
        !step.eeprom.Holds(model.EepromImage, !forward)) {
        Clear();
        return nullptr;
    }
    RowModel* rows = editor.Rows();
    if (rows && !forward) step.look_after = RowLook::Of(*rows);
    step.firmware.Restore(model.FirmwareImage, forward);
    step.eeprom.Restore(model.EepromImage, forward);
    position_ = forward ? position_ + 1 : position_ - 1;
    if (rows) {
        editor.ShowRestoredImages(model);
        (forward ? step.look_after : step.look_before).ApplyTo(*rows);
    }
    model.Modified = !AtSavedState();
    return &step;
}

void EditHistory::Clear() {
    steps_.clear();
    position_ = 0;
    saved_.reset();
}

}  // namespace vertanum
