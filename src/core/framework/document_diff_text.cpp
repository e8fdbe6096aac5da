#include "framework/document_diff_text.hpp"

#include <cstdio>

#include "text/shown_text.hpp"

namespace vertanum {
namespace {

// Long enough for any value a row shows, short enough to keep a line in bounds.
constexpr std::size_t kLongestValue = 200;

std::string Shown(const std::string& text) {
    return text::ShownValue(text, kLongestValue);
}

std::string Hex(std::size_t address) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%04zX", address);
    return buf;
}

}  // namespace

const char* ImageMemoryName(ImageMemory memory) {
    return memory == ImageMemory::Flash ? "flash" : "EEPROM";
}

std::string ByteRangeText(const ByteRange& range) {
    std::string text = std::string(ImageMemoryName(range.memory)) + " " + Hex(range.first);
    if (range.last != range.first) text += "–" + Hex(range.last);
    return text + " (байт: " + std::to_string(range.last - range.first + 1) + ")";
}

std::string KeyValueText(const std::optional<std::string>& value) {
    return value ? "«" + Shown(*value) + "»" : std::string("нет");
}

std::string DocumentDiffText(const DocumentDiff& diff, const std::string& name_a,
                             const std::string& name_b) {
    std::string out = "A: " + text::ShownPath(name_a) + "\nB: " + text::ShownPath(name_b) + "\n";
    if (diff.Same()) return out + "\nДокументы совпадают.\n";
    if (!diff.rows.empty()) {
        out += "\nРазличаются параметры (" + std::to_string(diff.rows.size()) + "):\n";
        for (const RowDifference& row : diff.rows) {
            out += "  " + Shown(row.caption_path) + "  [" + Shown(row.name) + "]\n";
            out += "      A: " + Shown(row.value_a) + "\n";
            out += "      B: " + Shown(row.value_b) + "\n";
        }
    }
    if (!diff.bytes.empty()) {
        out += "\nРазличаются байты образов, которых не показывает ни один параметр (" +
               std::to_string(diff.bytes.size()) + "):\n";
        for (const ByteRange& range : diff.bytes) out += "  " + ByteRangeText(range) + "\n";
    }
    if (!diff.keys.empty()) {
        out += "\nРазличаются ключи файлов, которыми модель не владеет (" +
               std::to_string(diff.keys.size()) + "):\n";
        for (const KeyDifference& key : diff.keys) {
            out += "  [" + Shown(key.section) + "] " + Shown(key.key) + "\n";
            out += "      A: " + KeyValueText(key.value_a) + "\n";
            out += "      B: " + KeyValueText(key.value_b) + "\n";
        }
    }
    return out;
}

}  // namespace vertanum
