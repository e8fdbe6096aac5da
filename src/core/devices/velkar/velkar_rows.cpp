#include "devices/velkar/velkar_rows.hpp"

#include <set>

#include "framework/conversion_error.hpp"

namespace vertanum::velkar {
namespace {

using rowmap::ApplyBitUnlessFirst;
using rowmap::DecodeBitItem;
using rowmap::DecodeNumber;
using rowmap::ItemAt;
using rowmap::WithBit;

bool ApplyByteUnlessFirst(const Node& node, const std::string& text, std::string&,
                          TDevices& model) {
    ByteIn(node, model) = text == ItemAt(node.items, 0) ? 0 : 1;
    return true;
}

bool ApplyTrimmedNumber(const Node& node, const std::string& text, std::string&, TDevices& model) {
    ByteIn(node, model) = TrimmedByte(text);
    return true;
}

std::string DecodeNoneOrNumber(const Node& node, const TDevices& model) {
    const std::uint8_t byte = ByteAt(node, model);
    return byte < node.items->size() ? (*node.items)[byte] : std::to_string(byte);
}

bool ApplyNoneOrNumber(const Node& node, const std::string& text, std::string&, TDevices& model) {
    ByteIn(node, model) = text == ItemAt(node.items, 0) ? std::uint8_t{0} : TrimmedByte(text);
    return true;
}

}  // namespace

ItemList BitChoice(const char* cleared, const char* set) {
    return SharedItems(std::string("velkar bit:") + cleared + "|" + set, [cleared, set] {
        return std::vector<std::string>{cleared, set};
    });
}

std::vector<unsigned> PlacesOf(const Map& map) {
    std::set<unsigned> places;
    for (const Node* node : map.ValueRows()) {
        if (!node->codec->has_place || node->place.memory != rowmap::Memory::Program) continue;
        for (std::size_t i = 0; i < node->place.length; ++i) {
            places.insert(static_cast<unsigned>(node->place.offset + i));
        }
    }
    return {places.begin(), places.end()};
}

std::uint8_t TrimmedByte(const std::string& text) {
    return static_cast<std::uint8_t>(TrimmedStrToInt(text));
}

const Codec kLoopPurpose{.name = "LoopPurpose",
                         .kind = RowKind::Pick,
                         .decode = DecodeBitItem,
                         .apply = ApplyBitUnlessFirst,
                         .on_bit = true};
const Codec kByteUnlessFirst{.name = "ByteUnlessFirst",
                             .kind = RowKind::Pick,
                             .decode = DecodeBitItem,
                             .apply = ApplyByteUnlessFirst,
                             .on_bit = true};
const Codec kTrimmedNumber{.name = "TrimmedNumber",
                           .kind = RowKind::Pick,
                           .decode = DecodeNumber,
                           .apply = ApplyTrimmedNumber};
const Codec kNoneOrNumber{.name = "NoneOrNumber",
                          .kind = RowKind::Pick,
                          .decode = DecodeNoneOrNumber,
                          .apply = ApplyNoneOrNumber};

}  // namespace vertanum::velkar
