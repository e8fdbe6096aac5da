#include "framework/editor/row_map.hpp"

#include <map>
#include <set>
#include <stdexcept>

#include "framework/editor/row_model.hpp"

namespace vertanum::rowmap {
namespace {

std::size_t SizeOf(Memory memory, MemorySizes sizes) {
    return memory == Memory::Program ? sizes.program : sizes.eeprom;
}

// The bits a value row takes in the byte `index` of its place.
std::uint8_t BitsIn(const Node& node, std::size_t index) {
    if (node.codec->on_bit) return static_cast<std::uint8_t>(1u << node.place.bit);
    if (node.place.mask != 0 && index == 0) return node.place.mask;
    return 0xFF;
}

bool DeclaredShared(const Node& a, const Node& b) {
    return a.same_bit_as == b.name || b.same_bit_as == a.name ||
           (!a.same_bit_as.empty() && a.same_bit_as == b.same_bit_as);
}

void Refuse(const Node& node, const std::string& why) {
    throw std::logic_error("map row " + node.name + ": " + why);
}

}  // namespace

const std::vector<std::uint8_t>& MemoryOf(const Node& node, const TDevices& model) {
    return node.place.memory == Memory::Program ? model.FirmwareImage : model.EepromImage;
}

std::vector<std::uint8_t>& MemoryOf(const Node& node, TDevices& model) {
    return node.place.memory == Memory::Program ? model.FirmwareImage : model.EepromImage;
}

std::string Decode(const Node& node, const TDevices& model) {
    return node.IsHeading() ? std::string() : node.codec->decode(node, model);
}

Map::Map(std::vector<Node> top, MemorySizes memory, const std::vector<std::string>& rule_rows)
    : top_(std::move(top)) {
    for (const Node& node : top_) Index(node, memory);
    RefuseUndeclaredSharing();
    RefuseRowsNamedButMissing(rule_rows);
}

void Map::RefuseRowsNamedButMissing(const std::vector<std::string>& rule_rows) const {
    for (const Node* node : value_rows_) {
        for (const std::string& name : node->shows_again) {
            if (!ValueRow(name))
                Refuse(*node, "it shows again " + name + ", which is no value row");
        }
        for (const FixedValue& fixed : node->fixes_while_checked) {
            if (!ValueRow(fixed.name)) {
                Refuse(*node, "it fixes " + fixed.name + ", which is no value row");
            }
        }
    }
    for (const std::string& name : rule_rows) {
        if (!ValueRow(name)) {
            throw std::logic_error("map rules: they name " + name + ", which is no value row");
        }
    }
}

void Map::RefuseUndeclaredSharing() const {
    std::map<std::pair<Memory, std::size_t>, std::vector<std::pair<std::uint8_t, const Node*>>>
        bytes;
    for (const Node* node : value_rows_) {
        if (!node->same_bit_as.empty() && !ValueRow(node->same_bit_as)) {
            Refuse(*node, "it shares the bits of " + node->same_bit_as + ", which is no value row");
        }
        if (!node->codec->has_place) continue;
        for (std::size_t i = 0; i < node->place.length; ++i) {
            const std::uint8_t bits = BitsIn(*node, i);
            auto& owners = bytes[{node->place.memory, node->place.offset + i}];
            for (const auto& [other_bits, other] : owners) {
                if ((bits & other_bits) != 0 && !DeclaredShared(*node, *other)) {
                    Refuse(*node, "it shares a bit with " + other->name + " undeclared");
                }
            }
            owners.emplace_back(bits, node);
        }
    }
}

std::vector<std::string> RowsOutside(const Map& map, Memory memory,
                                     const std::vector<std::size_t>& stored) {
    const std::set<std::size_t> kept(stored.begin(), stored.end());
    std::vector<std::string> outside;
    for (const Node* node : map.ValueRows()) {
        if (!node->codec->has_place || node->place.memory != memory) continue;
        for (std::size_t i = 0; i < node->place.length; ++i) {
            if (kept.count(node->place.offset + i) == 0) {
                outside.push_back(node->name);
                break;
            }
        }
    }
    return outside;
}

void Map::Index(const Node& node, MemorySizes memory) {
    if (!node.IsHeading()) {
        if (!node.codec->decode || !node.codec->apply) Refuse(node, "its codec is incomplete");
        if (node.codec->has_place) {
            const std::size_t size = SizeOf(node.place.memory, memory);
            if (node.place.length == 0 || node.place.offset >= size ||
                node.place.length > size - node.place.offset) {
                Refuse(node, "its place lies outside the memory");
            }
            if (node.place.bit < 0 || node.place.bit > 7) Refuse(node, "its bit is no bit");
        }
        if (node.codec->kind == RowKind::Pick && !node.items)
            Refuse(node, "a pick row has no items");
        value_rows_.push_back(&node);
        if (!by_name_.emplace(node.name, &node).second) Refuse(node, "two value rows share it");
    }
    for (const Node& child : node.children) Index(child, memory);
}

const Node* Map::ValueRow(std::string_view name) const {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

void Map::Build(RowModel& rows, const TDevices& model, ProgressDisplay& progress) const {
    const auto make = [&](const auto& self, const Node& node, Row* parent) -> void {
        Row* row = nullptr;
        if (node.IsHeading()) {
            row = &rows.AddCategory(node.name, node.caption, parent);
        } else {
            switch (node.codec->kind) {
                case RowKind::Check:
                    row =
                        &rows.AddCheck(node.name, node.caption, Decode(node, model) == "1", parent);
                    break;
                case RowKind::Text:
                    row = &rows.AddText(node.name, node.caption, Decode(node, model), parent,
                                        node.max_length);
                    break;
                case RowKind::Mask:
                    row = &rows.AddMask(node.name, node.caption, node.edit_mask,
                                        Decode(node, model), parent);
                    break;
                case RowKind::Pick:
                    row = node.list_only
                              ? &rows.AddPick(node.name, node.caption, node.items,
                                              Decode(node, model), parent)
                              : &rows.AddEditablePick(node.name, node.caption, node.items,
                                                      Decode(node, model), node.max_length, parent);
                    if (node.drop_down_lines != 5) row->SetDropDownLines(node.drop_down_lines);
                    break;
            }
        }
        if (node.read_only) row->SetReadOnly(true);
        if (node.hidden) row->SetVisible(false);
        if (node.switched_off) row->SetCategory(true);
        if (node.steps != 0) progress.SetPosition(progress.Position() + node.steps);
        for (const Node& child : node.children) self(self, child, row);
        if (node.steps_after_children != 0) {
            progress.SetPosition(progress.Position() + node.steps_after_children);
        }
    };
    for (const Node& node : top_) make(make, node, nullptr);
}

const Node* Map::Apply(const std::string& row_name, const std::string& text,
                       std::string& error_text, TDevices& model) const {
    const Node* node = ValueRow(row_name);
    if (!node) return nullptr;
    return node->codec->apply(*node, text, error_text, model) ? node : nullptr;
}

Node Heading(std::string name, std::string caption, std::vector<Node> children) {
    Node node;
    node.name = std::move(name);
    node.caption = std::move(caption);
    node.children = std::move(children);
    return node;
}

Node ProgressHeading(std::string name, std::string caption, std::vector<Node> children, int steps) {
    return Advancing(Heading(std::move(name), std::move(caption), std::move(children)), steps);
}

Node Advancing(Node node, int steps) {
    node.steps = steps;
    return node;
}

Node Value(const Codec& codec, std::string name, std::string caption, Place place, ItemList items) {
    Node node;
    node.codec = &codec;
    node.name = std::move(name);
    node.caption = std::move(caption);
    node.place = place;
    node.items = std::move(items);
    return node;
}

Node WithReadOnly(Node heading, std::string_view child_name) {
    for (Node& child : heading.children) {
        if (child.name == child_name) child.read_only = true;
    }
    return heading;
}

std::string Numbered(std::string_view text, int number) {
    return std::string(text) + std::to_string(number);
}

std::string Spell(std::string_view name_template, std::initializer_list<int> numbers) {
    auto fault = [&](const char* why) {
        return std::logic_error("name template " + std::string(name_template) + ": " + why);
    };
    std::string name;
    const int* next = numbers.begin();
    for (std::size_t i = 0; i < name_template.size(); ++i) {
        if (name_template[i] != '{') {
            name += name_template[i];
            continue;
        }
        const std::size_t close = name_template.find('}', i);
        if (close == std::string_view::npos) throw fault("a number without its closing brace");
        if (next == numbers.end()) throw fault("fewer numbers than places");
        name += std::to_string(*next++);
        i = close;
    }
    if (next != numbers.end()) throw fault("more numbers than places");
    return name;
}

}  // namespace vertanum::rowmap
