#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "devices/dorimen/dorimen.hpp"
#include "framework/editor/code_table.hpp"
#include "framework/editor/row_map.hpp"
#include "framework/editor/standard_codecs.hpp"
#include "framework/progress_display.hpp"

// The rows of the Dorimen panels' maps as data. All three models keep their parameters in the
// low bytes of the program words 0x18 to 0x4D with one layout; the general panel's map holds
// every row, mod. 3/4 and mod. 5 show subsets of them. A row is described once (Name, caption,
// where it lives, how its text and its bits correspond) and one builder and one encoder read the
// same description, so that showing and storing cannot disagree.
namespace vertanum::dorimen {

// The byte of the loop types: loop 1 in bits 0, 2, 4, 6, loop 2 in bits 1, 3, 5, 7.
inline constexpr std::size_t kLoopTypeByte = 0x56;

// The memories every Dorimen map lives in.
inline constexpr rowmap::MemorySizes kMemory{TDorimen::kFirmwareSize, TDorimen::kEepromSize};

using rowmap::Advancing;
using rowmap::Check;
using rowmap::Fixed;
using rowmap::Heading;
using rowmap::kChecked;
using rowmap::kUnchecked;
using rowmap::Map;
using rowmap::Node;
using rowmap::Place;
using rowmap::ProgressHeading;
using rowmap::Value;
using rowmap::WithReadOnly;

// The loop's type code in the type byte, by the node's LoopTypeTable.
extern const rowmap::Codec kLoopType;
// The model's choice of Apollo detectors, kept outside the memories.
extern const rowmap::Codec kApollo;

// The loop types a model offers: code and item text, in item order.
using LoopTypeTable = rowmap::CodeTable;

// A value of each loop or output, one row per number under a heading of its own: the rows are
// Name stem + number, captioned `member_caption` + number.
struct ValueGroup {
    const char* stem;
    const char* caption;
    const char* member_caption;
    const rowmap::Codec* codec;
    ItemList (*items)();
    std::array<Place, 4> places;  // by number 1, 2, …
};

// The same group under another heading caption.
constexpr ValueGroup WithCaption(ValueGroup group, const char* caption) {
    group.caption = caption;
    return group;
}

// The heading of a group with the rows of `numbers`, in ascending order.
Node Group(const ValueGroup& group, std::initializer_list<int> numbers);
// The same group showing other items.
constexpr ValueGroup WithItems(ValueGroup group, ItemList (*items)()) {
    group.items = items;
    return group;
}

// Output events: under the heading, one heading per output n (stem + n, "Выход №" n) holding a
// check row per loop m (stem + n + "_sl" + m, "Шлейф №" m) on bit first_bit + m - 1 of the
// output's byte.
struct EventGroup {
    const char* stem;
    const char* caption;
    std::array<std::size_t, 4> bytes;  // by output 1 to 4
    int first_bit;
};

// The Name of the row of output `output` on loop `loop`.
std::string EventRowName(const EventGroup& group, int output, int loop);

Node Events(const EventGroup& group, std::initializer_list<int> outputs,
            std::initializer_list<int> loops);

// The type rows of loops, pick rows of 8 lines under the heading "Type_sl".
Node LoopTypes(const LoopTypeTable& types, std::initializer_list<int> loops);

}  // namespace vertanum::dorimen
