#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/devices.hpp"
#include "framework/editor/row_model.hpp"
#include "framework/progress_display.hpp"

// The rows of the Dorimen panels' maps as data. All three models keep their parameters in the
// low bytes of the program words 0x18 to 0x4D with one layout; the general panel's map holds
// every row, mod. 3/4 and mod. 5 show subsets of them. A row is described once (Name, caption,
// where it lives, how its text and its bits correspond) and one builder and one encoder read the
// same description, so that showing and storing cannot disagree.
namespace vertanum::dorimen {

// The byte of the loop types: loop 1 in bits 0, 2, 4, 6, loop 2 in bits 1, 3, 5, 7.
inline constexpr std::size_t kLoopTypeByte = 0x56;

// How the text of a row and the bits of its byte correspond.
enum class Codec {
    Heading,           // a category row, no value
    Address,           // bits 0-4 shown, "1" for 0; only 1 to 31 is taken, the whole byte written
    ItemAtByte,        // the item at index = byte; the first item stores 0, any other its number
    Number,            // the byte in decimal; the number stored
    NumberOneForZero,  // the byte in decimal, "1" for 0; the number stored
    BitItem,           // the item at index = the bit; exactly the second item sets it
    ByteItem,          // the item at index = bit 0; the whole byte written as 0 or 1
    CheckBit,          // a check row on one bit: "1" sets it, "0" clears it
    LoopType,          // the loop's type code in the type byte, by a code table
    Fixed,             // a single item, always shown, no byte behind it
    Apollo,            // the model's choice of Apollo detectors
};

// The loop types a model offers: code and item text, in item order.
struct LoopTypeTable {
    std::vector<std::pair<int, std::string>> codes;
    // The code stored for a text that is not in the table.
    int code_of_other_text = 0;
    ItemList items;

    LoopTypeTable(std::vector<std::pair<int, std::string>> table, int other);
    // The text of a code; empty for a code the table lacks.
    std::string TextOf(int code) const;
    int CodeOf(std::string_view text) const;
};

// Where a value lives: a byte of the program image and, for one-bit values, its bit.
struct Place {
    std::size_t offset = 0;
    int bit = 0;
};

// One row and the rows beneath it.
struct Node {
    Codec codec = Codec::Heading;
    std::string name;
    std::string caption;
    Place place;
    ItemList items;
    const LoopTypeTable* types = nullptr;
    int loop = 0;  // LoopType: the loop's number
    int drop_down_lines = 5;
    bool read_only = false;
    bool advances_progress = false;  // the progress display moves by 10 when it is made
    std::vector<Node> children;
};

// A heading and its rows.
Node Heading(std::string name, std::string caption, std::vector<Node> children = {});
// The same, moving the progress display by 10 when it is made.
Node ProgressHeading(std::string name, std::string caption, std::vector<Node> children = {});
// The same node, moving the progress display by 10 when it is made.
Node Advancing(Node node);
Node Value(Codec codec, std::string name, std::string caption, Place place, ItemList items = {});
Node Check(std::string name, std::string caption, Place place);
// A pick row with a single item that is always shown and stored nowhere.
Node Fixed(std::string name, std::string caption, std::string item);

// A value of each loop or output, one row per number under a heading of its own: the rows are
// Name stem + number, captioned `member_caption` + number.
struct ValueGroup {
    const char* stem;
    const char* caption;
    const char* member_caption;
    Codec codec;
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

Node Events(const EventGroup& group, std::initializer_list<int> outputs,
            std::initializer_list<int> loops);

// The type rows of loops, pick rows of 8 lines under the heading "Type_sl".
Node LoopTypes(const LoopTypeTable& types, std::initializer_list<int> loops);

// The texts of check rows.
inline constexpr const char* kChecked = "1";
inline constexpr const char* kUnchecked = "0";

// The same heading with its row `child_name` shown but not editable.
Node WithReadOnly(Node heading, std::string_view child_name);

// A map: its rows in display order, and its value rows by Name for the encoder.
class Map {
  public:
    explicit Map(std::vector<Node> top);
    // The index points into the rows: a map stays where it was made.
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Makes the rows, each showing its value decoded from the model.
    void Build(RowModel& rows, const TDevices& model, ProgressDisplay& progress) const;

    // The value row of that Name, or nullptr for a heading or a Name the map does not have.
    const Node* ValueRow(std::string_view name) const;

    // Every value row, in display order.
    const std::vector<const Node*>& ValueRows() const { return value_rows_; }

    // Validates and stores `text` as the new value of `row_name`; a row the map does not have
    // changes nothing. Leaves `error_text` empty when taken. Throws ConversionError for a text
    // that had to be a number. Gives the row it stored, or nullptr.
    const Node* Apply(const std::string& row_name, const std::string& text, std::string& error_text,
                      TDevices& model) const;

  private:
    void Index(const Node& node);

    std::vector<Node> top_;
    std::vector<const Node*> value_rows_;
    std::unordered_map<std::string_view, const Node*> by_name_;
};

// The shown text of a value row.
std::string Decode(const Node& node, const TDevices& model);

}  // namespace vertanum::dorimen
