/*
 * Turns ValueGroup and EventGroup descriptions into headings of numbered rows and builds the loop
 * type rows. It also defines the two Dorimen codecs. kLoopType packs a CodeTable code into one
 * loop's interleaved bits of kLoopTypeByte. kApollo reads and sets a flag on TDorimen rather than
 * a memory place. The builders only assemble Node trees; the codecs' decode and apply run later
 * through the rows they are attached to.
 */
#include "devices/dorimen/dorimen_rows.hpp"

#include <stdexcept>

#include "devices/dorimen/dorimen.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/value_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum::dorimen {
namespace {

// Loop g's four bits of the type byte: bits 0, 2, 4, 6 for loop 1 and 1, 3, 5, 7 for loop 2, read
// as a code whose bits are those of loop 1.
std::uint8_t LoopTypeBits(int loop) {
    // 0x55 is bits 0, 2, 4 and 6, which gives 0x55 for loop 1 and 0xAA for loop 2; the loop must
    // be 1 or 2.
    return static_cast<std::uint8_t>(0x55 << (loop - 1));
}

int LoopTypeCode(std::uint8_t byte, int loop) {
    // Example: byte 0x23, loop 2. The mask 0xAA gives 0x22, and the shift by 1 gives 0x11, code
    // 17.
    return (LoopTypeBits(loop) & byte) >> (loop - 1);
}

std::uint8_t WithLoopTypeCode(std::uint8_t byte, int loop, int code) {
    // The loop's bits are cleared and the shifted code is ORed in. The code must use only bits 0,
    // 2, 4 and 6, or it would reach the other loop's bits.
    return static_cast<std::uint8_t>((code << (loop - 1)) | (byte & ~LoopTypeBits(loop)));
}

const TDorimen* AsDorimen(const TDevices& model) {
    return dynamic_cast<const TDorimen*>(&model);
}

std::string DecodeLoopType(const Node& node, const TDevices& model) {
    return node.Table<LoopTypeTable>().TextOf(
        LoopTypeCode(model.FirmwareImage.at(kLoopTypeByte), node.number));
}

bool ApplyLoopType(const Node& node, const std::string& text, std::string&, TDevices& model) {
    std::uint8_t& byte = model.FirmwareImage.at(kLoopTypeByte);
    // Always reports success: CodeOf supplies a code for any text, so no text is rejected.
    byte = WithLoopTypeCode(byte, node.number, node.Table<LoopTypeTable>().CodeOf(text));
    return true;
}

std::string DecodeApollo(const Node&, const TDevices& model) {
    const TDorimen* dorimen = AsDorimen(model);
    // A model that is not a TDorimen shows as unchecked.
    return dorimen && dorimen->DetectorsApollo != 0 ? kChecked : kUnchecked;
}

bool ApplyApollo(const Node&, const std::string& text, std::string&, TDevices& model) {
    auto* dorimen = dynamic_cast<TDorimen*>(&model);
    // Rejects any text other than the two check texts, and any model that is not a TDorimen.
    if (!dorimen || (text != kChecked && text != kUnchecked)) return false;
    dorimen->SetDetectorsApollo(text == kChecked);
    return true;
}

}  // namespace

Node Group(const ValueGroup& group, std::initializer_list<int> numbers) {
    Node heading = Heading(group.stem, group.caption);
    // Check-bit groups have no items function and get an empty list.
    const ItemList items = group.items ? group.items() : ItemList{};
    for (const int n : numbers) {
        // Number n takes places[n - 1], so numbers must be 1 to 4; std::array::at throws
        // otherwise. Example: kSwitchOnDelays with 4 gives row Zadvkl4 at 0x60.
        heading.children.push_back(Value(*group.codec, rowmap::Numbered(group.stem, n),
                                         rowmap::Numbered(group.member_caption, n),
                                         group.places.at(static_cast<std::size_t>(n - 1)), items));
    }
    return heading;
}

std::string EventRowName(const EventGroup& group, int output, int loop) {
    // Example: kFireEvents, output 3, loop 2 gives "Actposh3_sl2".
    return rowmap::Numbered(group.stem, output) + rowmap::Numbered("_sl", loop);
}

Node Events(const EventGroup& group, std::initializer_list<int> outputs,
            std::initializer_list<int> loops) {
    Node heading = Heading(group.stem, group.caption);
    for (const int n : outputs) {
        const std::string output = rowmap::Numbered(group.stem, n);
        Node per_output = Heading(output, rowmap::Numbered("Выход №", n));
        for (const int m : loops) {
            per_output.children.push_back(
                Check(EventRowName(group, n, m), rowmap::Numbered("Шлейф №", m),
                      {group.bytes.at(static_cast<std::size_t>(n - 1)), group.first_bit + m - 1}));
        }
        heading.children.push_back(std::move(per_output));
    }
    return heading;
}

Node LoopTypes(const LoopTypeTable& types, std::initializer_list<int> loops) {
    Node heading = ProgressHeading("Type_sl", "Тип шлейфа");
    for (const int g : loops) {
        Node row = Value(kLoopType, rowmap::Numbered("Type_sl", g), rowmap::Numbered("Шлейф №", g),
                         {kLoopTypeByte, 0}, types.items);
        // The mask confines the row's place to this loop's four bits of the shared byte.
        row.place.mask = LoopTypeBits(g);
        row.table = rowmap::TableRef::Of(types);
        row.number = g;
        row.drop_down_lines = 8;
        // The general panel's rules follow a loop's type.
        row.arms_rules = true;
        heading.children.push_back(std::move(row));
    }
    return heading;
}

const rowmap::Codec kLoopType{
    .name = "LoopType", .kind = RowKind::Pick, .decode = DecodeLoopType, .apply = ApplyLoopType};
// has_place is false because the value lives in TDorimen::DetectorsApollo, not in either memory.
const rowmap::Codec kApollo{.name = "Apollo",
                            .kind = RowKind::Check,
                            .decode = DecodeApollo,
                            .apply = ApplyApollo,
                            .has_place = false};

}  // namespace vertanum::dorimen
