#include "devices/dorimen/dorimen_rows.hpp"

#include <stdexcept>

#include "devices/dorimen/dorimen.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/name_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum::dorimen {
namespace {

std::string Numbered(const char* text, int number) {
    return text + std::to_string(number);
}

const std::regex& AddressText() {
    static const std::regex pattern{"^[\\s]*[\\d]{1,2}[\\s]*$"};
    return pattern;
}

// The number of a value text, keeping its low 8 bits as the byte does.
std::uint8_t ByteOf(const std::string& text) {
    return static_cast<std::uint8_t>(StrToInt(text) & 0xFF);
}

const std::string& ItemAt(const ItemList& items, std::size_t index) {
    static const std::string none;
    return items && index < items->size() ? (*items)[index] : none;
}

std::uint8_t WithBit(std::uint8_t byte, int bit, bool on) {
    return static_cast<std::uint8_t>(on ? BitSet(byte, bit) : BitClear(byte, bit));
}

// Loop g's four bits of the type byte: bits 0, 2, 4, 6 for loop 1 and 1, 3, 5, 7 for loop 2, read
// as a code whose bits are those of loop 1.
int LoopTypeCode(std::uint8_t byte, int loop) {
    return ((0x55 << (loop - 1)) & byte) >> (loop - 1);
}

std::uint8_t WithLoopTypeCode(std::uint8_t byte, int loop, int code) {
    return static_cast<std::uint8_t>((code << (loop - 1)) | (byte & (0xAA >> (loop - 1))));
}

const TDorimen* AsDorimen(const TDevices& model) {
    return dynamic_cast<const TDorimen*>(&model);
}

}  // namespace

LoopTypeTable::LoopTypeTable(std::vector<std::pair<int, std::string>> table, int other)
    : codes(std::move(table)), code_of_other_text(other) {
    std::vector<std::string> texts;
    for (const auto& [code, text] : codes) texts.push_back(text);
    items = MakeItems(std::move(texts));
}

std::string LoopTypeTable::TextOf(int code) const {
    for (const auto& [c, text] : codes) {
        if (c == code) return text;
    }
    return {};
}

int LoopTypeTable::CodeOf(std::string_view text) const {
    for (const auto& [code, t] : codes) {
        if (t == text) return code;
    }
    return code_of_other_text;
}

Node Heading(std::string name, std::string caption, std::vector<Node> children) {
    Node node;
    node.name = std::move(name);
    node.caption = std::move(caption);
    node.children = std::move(children);
    return node;
}

Node ProgressHeading(std::string name, std::string caption, std::vector<Node> children) {
    Node node = Heading(std::move(name), std::move(caption), std::move(children));
    node.advances_progress = true;
    return node;
}

Node Advancing(Node node) {
    node.advances_progress = true;
    return node;
}

Node Value(Codec codec, std::string name, std::string caption, Place place, ItemList items) {
    Node node;
    node.codec = codec;
    node.name = std::move(name);
    node.caption = std::move(caption);
    node.place = place;
    node.items = std::move(items);
    return node;
}

Node Check(std::string name, std::string caption, Place place) {
    return Value(Codec::CheckBit, std::move(name), std::move(caption), place);
}

Node Fixed(std::string name, std::string caption, std::string item) {
    return Value(Codec::Fixed, std::move(name), std::move(caption), {},
                 MakeItems({std::move(item)}));
}

Node Group(const ValueGroup& group, std::initializer_list<int> numbers) {
    Node heading = Heading(group.stem, group.caption);
    const ItemList items = group.items ? group.items() : ItemList{};
    for (const int n : numbers) {
        heading.children.push_back(Value(group.codec, Numbered(group.stem, n),
                                         Numbered(group.member_caption, n),
                                         group.places.at(static_cast<std::size_t>(n - 1)), items));
    }
    return heading;
}

Node Events(const EventGroup& group, std::initializer_list<int> outputs,
            std::initializer_list<int> loops) {
    Node heading = Heading(group.stem, group.caption);
    for (const int n : outputs) {
        const std::string output = Numbered(group.stem, n);
        Node per_output = Heading(output, Numbered("Выход №", n));
        for (const int m : loops) {
            per_output.children.push_back(
                Check(output + Numbered("_sl", m), Numbered("Шлейф №", m),
                      {group.bytes.at(static_cast<std::size_t>(n - 1)), group.first_bit + m - 1}));
        }
        heading.children.push_back(std::move(per_output));
    }
    return heading;
}

Node LoopTypes(const LoopTypeTable& types, std::initializer_list<int> loops) {
    Node heading = ProgressHeading("Type_sl", "Тип шлейфа");
    for (const int g : loops) {
        Node row = Value(Codec::LoopType, Numbered("Type_sl", g), Numbered("Шлейф №", g),
                         {kLoopTypeByte, 0}, types.items);
        row.types = &types;
        row.loop = g;
        row.drop_down_lines = 8;
        heading.children.push_back(std::move(row));
    }
    return heading;
}

Node WithReadOnly(Node heading, std::string_view child_name) {
    for (Node& child : heading.children) {
        if (child.name == child_name) child.read_only = true;
    }
    return heading;
}

std::string Decode(const Node& node, const TDevices& model) {
    const auto& image = model.FirmwareImage;
    const auto byte = [&] { return image.at(node.place.offset); };
    switch (node.codec) {
        case Codec::Heading:
            return {};
        case Codec::Address: {
            const int address = byte() & 0x1F;
            return std::to_string(address == 0 ? 1 : address);
        }
        case Codec::ItemAtByte:
            return ItemAt(node.items, byte());
        case Codec::Number:
            return std::to_string(byte());
        case Codec::NumberOneForZero:
            return std::to_string(byte() == 0 ? 1 : byte());
        case Codec::BitItem:
        case Codec::ByteItem:
            return ItemAt(node.items, BitTest(byte(), node.place.bit) ? 1 : 0);
        case Codec::CheckBit:
            return BitTest(byte(), node.place.bit) ? kChecked : kUnchecked;
        case Codec::LoopType:
            return node.types->TextOf(LoopTypeCode(byte(), node.loop));
        case Codec::Fixed:
            return ItemAt(node.items, 0);
        case Codec::Apollo: {
            const TDorimen* dorimen = AsDorimen(model);
            return dorimen && dorimen->DetectorsApollo != 0 ? kChecked : kUnchecked;
        }
    }
    return {};
}

Map::Map(std::vector<Node> top) : top_(std::move(top)) {
    for (const Node& node : top_) Index(node);
}

void Map::Index(const Node& node) {
    if (node.codec != Codec::Heading) {
        value_rows_.push_back(&node);
        if (!by_name_.emplace(node.name, &node).second) {
            throw std::logic_error("two value rows named " + node.name);
        }
    }
    for (const Node& child : node.children) Index(child);
}

const Node* Map::ValueRow(std::string_view name) const {
    const auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

void Map::Build(RowModel& rows, const TDevices& model, ProgressDisplay& progress) const {
    const auto make = [&](const auto& self, const Node& node, Row* parent) -> void {
        Row* row = nullptr;
        switch (node.codec) {
            case Codec::Heading:
                row = &rows.AddCategory(node.name, node.caption, parent);
                break;
            case Codec::CheckBit:
            case Codec::Apollo:
                row = &rows.AddCheck(node.name, node.caption, Decode(node, model) == kChecked,
                                     parent);
                break;
            default:
                row =
                    &rows.AddPick(node.name, node.caption, node.items, Decode(node, model), parent);
                if (node.drop_down_lines != 5) row->SetDropDownLines(node.drop_down_lines);
                break;
        }
        if (node.read_only) row->SetReadOnly(true);
        if (node.advances_progress) progress.SetPosition(progress.Position() + 10);
        for (const Node& child : node.children) self(self, child, row);
    };
    for (const Node& node : top_) make(make, node, nullptr);
}

const Node* Map::Apply(const std::string& row_name, const std::string& text,
                       std::string& error_text, TDevices& model) const {
    const Node* node = ValueRow(row_name);
    if (!node) return nullptr;
    auto& image = model.FirmwareImage;
    const auto store = [&](std::uint8_t value) { image.at(node->place.offset) = value; };
    const auto byte = [&] { return image.at(node->place.offset); };

    switch (node->codec) {
        case Codec::Heading:
        case Codec::Fixed:
            return nullptr;
        case Codec::Address: {
            // The pattern keeps a long run of digits from reaching the conversion.
            if (!std::regex_search(text, AddressText())) {
                error_text = kCheckInputText;
                return nullptr;
            }
            const auto first = text.find_first_not_of(" \t\r\n\f\v");
            const auto last = text.find_last_not_of(" \t\r\n\f\v");
            const std::int32_t address =
                StrToInt(std::string_view(text).substr(first, last - first + 1));
            if (address < 1 || address > 31) {
                error_text = kCheckInputText;
                return nullptr;
            }
            store(static_cast<std::uint8_t>(address));
            return node;
        }
        case Codec::ItemAtByte:
            store(text == ItemAt(node->items, 0) ? 0 : ByteOf(text));
            return node;
        case Codec::Number:
        case Codec::NumberOneForZero:
            store(ByteOf(text));
            return node;
        case Codec::BitItem:
            store(WithBit(byte(), node->place.bit, text == ItemAt(node->items, 1)));
            return node;
        case Codec::ByteItem:
            store(text == ItemAt(node->items, 1) ? 1 : 0);
            return node;
        case Codec::CheckBit:
            if (text != kChecked && text != kUnchecked) return nullptr;
            store(WithBit(byte(), node->place.bit, text == kChecked));
            return node;
        case Codec::LoopType:
            store(WithLoopTypeCode(byte(), node->loop, node->types->CodeOf(text)));
            return node;
        case Codec::Apollo: {
            auto* dorimen = dynamic_cast<TDorimen*>(&model);
            if (!dorimen || (text != kChecked && text != kUnchecked)) return nullptr;
            dorimen->SetDetectorsApollo(text == kChecked);
            return node;
        }
    }
    return nullptr;
}

}  // namespace vertanum::dorimen
