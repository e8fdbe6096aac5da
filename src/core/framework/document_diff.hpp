#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/ini_document.hpp"
#include "framework/devices.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/row_model.hpp"

// What differs between two documents of one model: the rows as the grid shows them, the image
// bytes that no row shows, and the keys of their files that the model does not own.
namespace vertanum {

// A row whose shown value differs, in grid order.
struct RowDifference {
    std::string name;
    // The captions from the top heading down to the row, joined by " › ".
    std::string caption_path;
    std::string value_a;
    std::string value_b;
};

enum class ImageMemory { Flash, Eeprom };

// Bytes first..last (inclusive) of one image that differ and that no row shows.
struct ByteRange {
    ImageMemory memory = ImageMemory::Flash;
    std::size_t first = 0;
    std::size_t last = 0;
};

// A key of the files that the model does not own, with its value in each (none where missing).
struct KeyDifference {
    std::string section;
    std::string key;
    std::optional<std::string> value_a;
    std::optional<std::string> value_b;
};

struct DocumentDiff {
    std::vector<RowDifference> rows;
    std::vector<ByteRange> bytes;
    std::vector<KeyDifference> keys;

    bool Same() const { return rows.empty() && bytes.empty() && keys.empty(); }
};

// The value of a row as the grid and `vertanum-cli show` show it: a check row as "[X]" or "[ ]",
// a switched-off row as "(отключено)", followed by " (только чтение)" and " (скрыто)" where they
// apply. Nothing for a heading.
std::optional<std::string> ShownRowValue(const Row& row);

// "Шлейфы › Шлейф №1 › Тип": the captions of the row's headings and its own.
std::string CaptionPath(const Row& row);

// The first document: its model, its rows as shown, and its file as read (nullptr for a
// document without a file).
struct ComparedDocument {
    const TDevices& model;
    const RowModel& rows;
    const config::IniDocument* file = nullptr;
};

// Compares `a` with the document `b_model` of the same model, whose rows `b_editor` has built
// and whose file is `b_file` (nullptr for none). To tell which differing bytes no row shows, the
// editor of `b` reads its rows again from its images with some of `a`'s bytes put in; the images
// and the rows of `b` are as they were when it returns.
DocumentDiff CompareDocuments(const ComparedDocument& a, TInsDevices& b_editor, TDevices& b_model,
                              const config::IniDocument* b_file);

}  // namespace vertanum
