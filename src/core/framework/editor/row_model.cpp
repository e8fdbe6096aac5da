/*
 * Builds and rearranges the editor's row tree and tells observers about it. Every row is owned by
 * `rows_` in creation order, while `top_` and each row's children hold the display order and
 * `by_name_` finds the first row made with a Name. Each Add helper makes its row at the top level
 * through Add and then moves it under its parent with MoveTo. A change of the tree is announced as
 * a RowsAboutToBeReset and RowsReset pair around it, except inside a batch, which observers see
 * only as the pair sent by the outermost BeginUpdate and EndUpdate.
 */
#include "framework/editor/row_model.hpp"

#include <algorithm>
#include <stdexcept>

namespace vertanum {

// StructureChanging runs before the row exists, so observers are warned while the old tree is
// still intact. The new row's index is its position among the top-level rows: with three rows
// already there it gets 3.
Row& RowModel::Add(RowKind kind, std::string name) {
    StructureChanging();
    rows_.push_back(std::unique_ptr<Row>(new Row(*this, kind, std::move(name))));
    Row* row = rows_.back().get();
    // A repeated Name leaves the index at the first row.
    by_name_.emplace(row->Name(), row);
    row->index_ = static_cast<int>(top_.size());
    top_.push_back(row);
    StructureChanged();
    return *row;
}

void RowModel::MoveTo(Row& row, Row* parent) {
    // Walks up from the new parent to the root before anything changes, so moving a row under
    // itself or any of its descendants throws and leaves the tree as it was.
    for (const Row* p = parent; p; p = p->parent_) {
        if (p == &row) throw std::logic_error("a row cannot be moved under itself");
    }
    StructureChanging();
    auto& from = SiblingsOf(row.parent_);
    const auto at = static_cast<std::size_t>(row.index_);
    // The row is removed by its stored index, and the siblings after it are renumbered: removing
    // index 1 of [a, b, c] leaves c at index 1.
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < from.size(); ++i) from[i]->index_ = static_cast<int>(i);
    row.parent_ = parent;
    auto& to = SiblingsOf(parent);
    row.index_ = static_cast<int>(to.size());
    to.push_back(&row);
    StructureChanged();
}

Row& RowModel::AddCategory(std::string name, std::string caption, Row* parent) {
    Row& row = Add(RowKind::Text, std::move(name));
    row.caption_ = std::move(caption);
    row.category_ = true;
    row.read_only_ = true;
    // Add always places the row at the top level, so a move is needed only for a parent; outside a
    // batch the add and the move each announce their own reset.
    if (parent) MoveTo(row, parent);
    return row;
}

Row& RowModel::AddText(std::string name, std::string caption, std::string value, Row* parent,
                       int max_length) {
    Row& row = Add(RowKind::Text, std::move(name));
    row.caption_ = std::move(caption);
    row.value_ = std::move(value);
    row.max_length_ = max_length;
    if (parent) MoveTo(row, parent);
    return row;
}

Row& RowModel::AddPick(std::string name, std::string caption, ItemList items, std::string value,
                       Row* parent) {
    Row& row = Add(RowKind::Pick, std::move(name));
    row.caption_ = std::move(caption);
    row.items_ = std::move(items);
    row.value_ = std::move(value);
    if (parent) MoveTo(row, parent);
    return row;
}

Row& RowModel::AddEditablePick(std::string name, std::string caption, ItemList items,
                               std::string value, int max_length, Row* parent) {
    // AddPick is given no parent, so the row stays at the top level until the MoveTo below, after
    // list-only and the length limit are set.
    Row& row = AddPick(std::move(name), std::move(caption), std::move(items), std::move(value));
    row.list_only_ = false;
    row.max_length_ = max_length;
    if (parent) MoveTo(row, parent);
    return row;
}

Row& RowModel::AddCheck(std::string name, std::string caption, bool checked, Row* parent) {
    Row& row = Add(RowKind::Check, std::move(name));
    row.caption_ = std::move(caption);
    // The value is copied from the row's own checked or unchecked text as those stand when the row
    // is made.
    row.value_ = checked ? row.checked_value_ : row.unchecked_value_;
    if (parent) MoveTo(row, parent);
    return row;
}

Row& RowModel::AddMask(std::string name, std::string caption, std::string mask, std::string value,
                       Row* parent) {
    Row& row = Add(RowKind::Mask, std::move(name));
    row.caption_ = std::move(caption);
    row.edit_mask_ = std::move(mask);
    row.value_ = std::move(value);
    if (parent) MoveTo(row, parent);
    return row;
}

Row* RowModel::Find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

Row* RowModel::Own(const Row& row) const {
    // A row made by another model gives nullptr, so the const_cast hands out writable access only
    // to rows this model holds.
    return row.model_ == this ? const_cast<Row*>(&row) : nullptr;
}

std::vector<Row*> RowModel::DisplayOrder() const {
    std::vector<Row*> order;
    // Every owned row is in the tree, so the depth-first walk reaches each one once, in display
    // order.
    order.reserve(rows_.size());
    ForEach([&](const Row& row, int) { order.push_back(const_cast<Row*>(&row)); });
    return order;
}

void RowModel::BeginUpdate() {
    // Only the outermost call announces; nested calls only count. Observers are called over a copy
    // of the list, so one that adds or removes observers in its handler does not disturb the loop.
    if (update_depth_++ == 0) {
        const auto observers = observers_;
        for (auto* o : observers) o->RowsAboutToBeReset();
    }
}

void RowModel::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below zero.
    if (update_depth_ == 0) return;
    if (--update_depth_ == 0) {
        const auto observers = observers_;
        for (auto* o : observers) o->RowsReset();
    }
}

void RowModel::CommitInPlaceEditor() {
    const auto observers = observers_;
    for (auto* o : observers) o->CommitInPlaceEditor();
}

void RowModel::Clear() {
    StructureChanging();
    // The index and display lists are emptied before `rows_` destroys the rows they point to.
    by_name_.clear();
    top_.clear();
    rows_.clear();
    StructureChanged();
}

void RowModel::AddObserver(RowModelObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void RowModel::RemoveObserver(RowModelObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void RowModel::NotifyRowChanged(const Row& row, RowField field) {
    // Single changes inside a batch are dropped, because the reset at the batch's end makes
    // observers read every row again.
    if (update_depth_ > 0) return;
    const auto observers = observers_;
    for (auto* o : observers) o->RowChanged(row, field);
}

void RowModel::StructureChanging() {
    // Tree changes inside a batch are covered by the batch's own pair.
    if (update_depth_ > 0) return;
    const auto observers = observers_;
    for (auto* o : observers) o->RowsAboutToBeReset();
}

void RowModel::StructureChanged() {
    if (update_depth_ > 0) return;
    const auto observers = observers_;
    for (auto* o : observers) o->RowsReset();
}

}  // namespace vertanum
