// vertanum-cli map: a model's parameter map as a glossary, one line (or JSON object) a row.
#include <cstdio>
#include <iostream>

#include "cli_commands.hpp"
#include "cli_support.hpp"
#include "framework/editor/editor_list.hpp"
#include "framework/editor/row_map.hpp"
#include "text/json_string.hpp"

namespace vertanum::cli {

const char* const kMapUsage =
    "Использование: vertanum-cli map MODEL [--json]\n"
    "\n"
    "Перечисляет строки таблицы параметров модели в порядке показа, как их описывает карта\n"
    "параметров, по строке на строку таблицы, через табуляцию:\n"
    "  имя (Name), название, вид (heading, pick, check, text, mask), память (flash, eeprom\n"
    "  или -), адрес, бит («бит N»), биты байта («маска 0x55») или длина в байтах\n"
    "  («длина N»), кодек, пункты списка (подряд идущие числа как «1..255»), признаки\n"
    "  (только чтение, скрыто, отключено, свободный ввод, тот же бит, что у другой строки)\n"
    "  и набор правил зависимостей, который запускает правка строки (1 — Dorimen,\n"
    "  2 — Velkar), или - там, где сказать нечего.\n"
    "С --json — то же в JSON, со всеми пунктами и уровнем вложенности строки (depth).\n"
    "\n"
    "MODEL: имя класса (TKRV), имя модели (KRV, в любом регистре) или номер позиции (7);\n"
    "неизвестная модель — неверный вызов (код 2).\n";

namespace {

using rowmap::Node;
using text::AppendJsonString;

// What the map says of one row, in the words of the glossary.
struct Entry {
    const Node* node;
    int depth;
    int rule_set;
};

std::string MemoryName(const Node& node) {
    if (node.IsHeading() || !node.codec->has_place) return {};
    return node.place.memory == rowmap::Memory::Program ? "flash" : "eeprom";
}

std::string Hex(std::size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04zX", offset);
    return text;
}

bool IsNumber(const std::string& text, long& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::stol(text);
    return text == std::to_string(value);
}

// The items, runs of three or more consecutive numbers written as "first..last".
std::string ItemsText(const ItemList& items) {
    if (!items || items->empty()) return "-";
    std::string out;
    const auto& list = *items;
    for (std::size_t i = 0; i < list.size();) {
        std::size_t end = i + 1;
        long first = 0;
        if (IsNumber(list[i], first)) {
            long next = 0;
            while (end < list.size() && IsNumber(list[end], next) &&
                   next == first + static_cast<long>(end - i)) {
                ++end;
            }
        }
        if (!out.empty()) out += " | ";
        out += end - i >= 3 ? list[i] + ".." + list[end - 1] : list[i];
        if (end - i < 3) end = i + 1;
        i = end;
    }
    return out;
}

// The bit of a one-bit value, the bits of a code that shares its byte, or the bytes it spans.
std::string WidthText(const Node& node) {
    if (node.codec->on_bit) return "бит " + std::to_string(node.place.bit);
    if (node.place.mask != 0) {
        char mask[8];
        std::snprintf(mask, sizeof mask, "0x%02X", node.place.mask);
        return std::string("маска ") + mask;
    }
    return "длина " + std::to_string(node.place.length);
}

std::string FlagsText(const Node& node) {
    std::string out;
    const auto add = [&](bool on, const char* word) {
        if (!on) return;
        if (!out.empty()) out += ", ";
        out += word;
    };
    add(node.read_only, "только чтение");
    add(node.hidden, "скрыто");
    add(node.switched_off, "отключено");
    add(!node.IsHeading() && node.codec->kind == RowKind::Pick && !node.list_only,
        "свободный ввод");
    const std::string shared = "тот же бит, что " + node.same_bit_as;
    add(!node.same_bit_as.empty(), shared.c_str());
    return out.empty() ? "-" : out;
}

std::string KindName(const Node& node) {
    return node.IsHeading() ? "heading" : std::string(RowKindName(node.codec->kind));
}

std::string GlossaryLine(const Entry& entry) {
    const Node& node = *entry.node;
    const std::string memory = MemoryName(node);
    std::string line = node.name + '\t' + node.caption + '\t' + KindName(node) + '\t';
    if (memory.empty()) {
        line += "-\t-\t-\t";
    } else {
        line += memory + '\t' + Hex(node.place.offset) + '\t' + WidthText(node) + '\t';
    }
    line += node.IsHeading() ? "-" : node.codec->name;
    line += '\t' + (node.IsHeading() ? std::string("-") : ItemsText(node.items));
    line += '\t' + FlagsText(node);
    line += '\t' + (entry.rule_set != 0 ? std::to_string(entry.rule_set) : std::string("-"));
    return line + '\n';
}

std::string JsonBool(bool on) {
    return on ? "true" : "false";
}

std::string GlossaryObject(const Entry& entry) {
    const Node& node = *entry.node;
    std::string out = "{\"name\": ";
    AppendJsonString(out, node.name);
    out += ", \"caption\": ";
    AppendJsonString(out, node.caption);
    out += ", \"kind\": ";
    AppendJsonString(out, KindName(node));
    out += ", \"depth\": " + std::to_string(entry.depth);
    const std::string memory = MemoryName(node);
    if (!memory.empty()) {
        out += ", \"memory\": \"" + memory + "\", \"offset\": " + std::to_string(node.place.offset);
        if (node.codec->on_bit) {
            out += ", \"bit\": " + std::to_string(node.place.bit);
        } else if (node.place.mask != 0) {
            out += ", \"mask\": " + std::to_string(node.place.mask);
        } else {
            out += ", \"length\": " + std::to_string(node.place.length);
        }
    }
    if (!node.IsHeading()) {
        out += ", \"codec\": ";
        AppendJsonString(out, node.codec->name);
    }
    if (node.items) {
        out += ", \"items\": [";
        for (std::size_t i = 0; i < node.items->size(); ++i) {
            if (i != 0) out += ", ";
            AppendJsonString(out, (*node.items)[i]);
        }
        out += "]";
    }
    if (!node.IsHeading() && node.codec->kind == RowKind::Pick) {
        out += ", \"listOnly\": " + JsonBool(node.list_only);
    }
    if (node.max_length != 0) out += ", \"maxLength\": " + std::to_string(node.max_length);
    if (!node.edit_mask.empty()) {
        out += ", \"editMask\": ";
        AppendJsonString(out, node.edit_mask);
    }
    out += ", \"readOnly\": " + JsonBool(node.read_only);
    out += ", \"hidden\": " + JsonBool(node.hidden);
    out += ", \"switchedOff\": " + JsonBool(node.switched_off);
    if (!node.same_bit_as.empty()) {
        out += ", \"sameBitAs\": ";
        AppendJsonString(out, node.same_bit_as);
    }
    out += ", \"rules\": " + std::to_string(entry.rule_set);
    return out + "}";
}

void Collect(const TInsDevices& editor, const Node& node, int depth, std::vector<Entry>& out) {
    out.push_back({&node, depth, node.IsHeading() ? 0 : editor.RuleSetArmedBy(node)});
    for (const Node& child : node.children) Collect(editor, child, depth + 1, out);
}

}  // namespace

int RunMap(const std::vector<std::string>& raw) {
    Arguments args(raw, {}, {"--json"});
    if (!args.ok()) return UsageError("map: " + args.error());
    if (args.positional().size() != 1)
        return UsageError("map: нужно vertanum-cli map MODEL [--json]");
    Session session;
    session.registry.BuildDeviceRegistry();
    const std::string& model = args.positional()[0];
    const int position = session.registry.Find(model);
    if (position < 0) {
        return UsageError("нет такой модели: " + ShownValue(model) +
                          " (список: vertanum-cli models)");
    }
    const EditorList editors;
    const TInsDevices* editor = editors.At(position);
    const rowmap::Map* map = editor ? editor->Table() : nullptr;
    if (!map) {
        std::cerr << "vertanum-cli: у модели " << ShownValue(model) << " нет карты параметров\n";
        return kExitFailed;
    }
    std::vector<Entry> entries;
    for (const Node& node : map->TopLevel()) Collect(*editor, node, 0, entries);

    std::string text;
    if (args.has("--json")) {
        text = "[";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            text += i == 0 ? "\n  " : ",\n  ";
            text += GlossaryObject(entries[i]);
        }
        text += entries.empty() ? "]\n" : "\n]\n";
    } else {
        for (const Entry& entry : entries) text += GlossaryLine(entry);
    }
    std::cout << text;
    return FlushStandardOutput() ? kExitOk : kExitFailed;
}

}  // namespace vertanum::cli
