#include "framework/editor/edit_posting.hpp"

#include <algorithm>

#include "text/utf8.hpp"

namespace vertanum {
namespace {

EditOutcome Refused(std::string message) {
    return {false, std::move(message)};
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        text::NextCodePoint(text, pos);
        ++count;
    }
    return count;
}

bool TooLong(const Row& row, std::string_view text) {
    return row.MaxLength() > 0 && CharacterCount(text) > static_cast<std::size_t>(row.MaxLength());
}

bool IsItem(const Row& row, std::string_view text) {
    const auto& items = row.Items();
    return std::find(items.begin(), items.end(), text) != items.end();
}

EditOutcome LengthRefusal(const Row& row) {
    return Refused("Значение параметра «" + row.Caption() + "» длиннее " +
                   std::to_string(row.MaxLength()) + " символов.");
}

}  // namespace

EditOutcome PostRowValue(TInsDevices& editor, TDevices& model, std::string_view row_name,
                         const std::string& text) {
    RowModel* rows = editor.Rows();
    Row* row = rows ? rows->Find(row_name) : nullptr;
    if (!row) return Refused("Нет параметра с именем «" + ShownValue(row_name) + "».");
    return PostRowValue(editor, model, *row, text);
}

EditOutcome PostRowValue(TInsDevices& editor, TDevices& model, const Row& row_to_edit,
                         const std::string& text) {
    RowModel* rows = editor.Rows();
    Row* row = rows ? rows->Own(row_to_edit) : nullptr;
    if (!row)
        return Refused("Параметр «" + row_to_edit.Caption() +
                       "» не относится к открытому документу.");
    if (!row->Editable()) {
        return Refused("Параметр «" + row->Caption() + "» сейчас не изменяется.");
    }
    switch (row->Kind()) {
        case RowKind::Check:
            if (text != row->CheckedValue() && text != row->UncheckedValue()) {
                return Refused("Параметр «" + row->Caption() + "» принимает только «" +
                               row->CheckedValue() + "» или «" + row->UncheckedValue() + "».");
            }
            break;
        case RowKind::Pick:
            if (!row->AdmitsItem(text)) {
                return Refused("Значение «" + ShownValue(text) +
                               "» не входит в список параметра «" + row->Caption() + "».");
            }
            if (TooLong(*row, text) && !IsItem(*row, text)) return LengthRefusal(*row);
            break;
        case RowKind::Text:
            if (TooLong(*row, text)) return LengthRefusal(*row);
            break;
        case RowKind::Mask:
            break;
    }

    std::string error_text;
    editor.ApplyEditor(row->Name(), text, error_text, model);
    // The maps take every toggle; one that fails all the same has left the images as they were,
    // so the row keeps its state too rather than showing what the device would not get.
    if (!error_text.empty()) return Refused(error_text);
    row->SetValue(text);
    editor.ShowStoredValues(model, *row);
    model.Modified = true;
    return {true, {}};
}

}  // namespace vertanum
