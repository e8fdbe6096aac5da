#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "framework/devices.hpp"
#include "framework/editor/item_lists.hpp"
#include "framework/editor/row.hpp"
#include "framework/progress_display.hpp"

// A parameter map as data. Each row is described once — Name, caption, where its value lives,
// its items and its codec — and the builder, the encoder, the name lookup and the list of value
// rows all read that one entry, so that what the grid shows and what the device gets cannot
// disagree. What no table can say is a codec of the family's own: a named pair of functions
// beside the table.
namespace vertanum::rowmap {

struct Node;

// A row another row fixes: its Name and the text it takes.
struct FixedValue {
    std::string name;
    std::string text;
};

// The two memories a model keeps.
enum class Memory { Program, Eeprom };

// Where a value lives: the first byte, its bit for one-bit values, and how many bytes it spans.
struct Place {
    std::size_t offset = 0;
    int bit = 0;
    std::size_t length = 1;
    Memory memory = Memory::Program;
    // The bits of its one byte a value spans where it shares the byte with other values (a code
    // interleaved with another's); 0 for the whole bytes.
    std::uint8_t mask = 0;
};

// How the text of a row and the bytes behind it correspond.
struct Codec {
    // What the map's glossary calls it.
    const char* name = "";
    // The kind of row the builder makes: a pick row (list-only unless the node says otherwise),
    // a check row, a text row or a mask row.
    RowKind kind = RowKind::Pick;
    // The text the row shows for the model's bytes.
    std::string (*decode)(const Node& node, const TDevices& model) = nullptr;
    // Stores `text`. True when stored; false when refused (the reason in `error_text`) or when
    // the text means nothing for the row and changes nothing. May throw ConversionError.
    bool (*apply)(const Node& node, const std::string& text, std::string& error_text,
                  TDevices& model) = nullptr;
    // False for values kept outside the memories (a model's field, a fixed text).
    bool has_place = true;
    // The value is the place's one bit (whatever else of the byte the codec writes).
    bool on_bit = false;
};

// A table of a family's own that a codec reads (a code table, a range), with its type, so that a
// codec never reads one table as another.
class TableRef {
  public:
    TableRef() = default;
    template <typename T>
    static TableRef Of(const T& table) {
        TableRef ref;
        ref.table_ = &table;
        ref.type_ = &typeid(T);
        return ref;
    }
    // The table when it is a T; nullptr for no table or one of another type.
    template <typename T>
    const T* As() const {
        return type_ != nullptr && *type_ == typeid(T) ? static_cast<const T*>(table_) : nullptr;
    }

  private:
    const void* table_ = nullptr;
    const std::type_info* type_ = nullptr;
};

// One row and the rows beneath it. A node without a codec is a heading.
struct Node {
    const Codec* codec = nullptr;
    std::string name;
    std::string caption;
    Place place;
    ItemList items;
    // For codecs that need more than a place: the member's number (a loop, an output) and a
    // table of the family's own (a code table, a list of addresses).
    int number = 0;
    TableRef table;
    // The Name of the value row whose bits this row shows and stores too, by design (one setting
    // shown in two places). Any other overlap of two rows is a fault of the table.
    std::string same_bit_as;

    // What an accepted edit of the row sets off besides storing it: the map's rules run again,
    // these rows show their stored value again (one whose shown value a rule set), and while the
    // row is checked these rows take their text and are locked.
    bool arms_rules = false;
    std::vector<std::string> shows_again;
    std::vector<FixedValue> fixes_while_checked;

    int drop_down_lines = 5;
    bool list_only = true;  // pick rows: only the items may be entered
    int max_length = 0;     // text rows and editable pick rows; 0 for no limit
    std::string edit_mask;  // mask rows
    bool read_only = false;
    bool hidden = false;
    // Shown as a heading, without a value: a setting the model has but does not offer.
    bool switched_off = false;
    // How far the progress display moves when the row is made, and after its children.
    int steps = 0;
    int steps_after_children = 0;

    std::vector<Node> children;

    bool IsHeading() const { return codec == nullptr; }
    // The family's table of a node made with one, as the codec expects it. Throws
    // std::logic_error for a node without it (a wrong table), which the build reports.
    template <typename T>
    const T& Table() const {
        const T* found = table.As<T>();
        if (found == nullptr) throw std::logic_error("map row " + name + ": no table of its codec");
        return *found;
    }
};

// The sizes of a model's memories, so that a map can be checked against them when it is made.
struct MemorySizes {
    std::size_t program = 0;
    std::size_t eeprom = 0;
};

// A map: its rows in display order, and its value rows by Name.
class Map {
  public:
    // Checks the table: every value row has a decode and an apply, no two value rows share a
    // Name, every place lies inside its memory, no two value rows share a bit unless one names
    // the other as `same_bit_as`, and every row an entry or the map's rules (`rule_rows`) name
    // is a value row. Throws std::logic_error naming the first fault, so a wrong table fails the
    // first test that makes it.
    Map(std::vector<Node> top, MemorySizes memory, const std::vector<std::string>& rule_rows = {});
    // The index points into the rows: a map stays where it was made.
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Makes the rows, each showing its value decoded from the model.
    void Build(RowModel& rows, const TDevices& model, ProgressDisplay& progress) const;

    // The value row of that Name, or nullptr for a heading or a Name the map does not have.
    const Node* ValueRow(std::string_view name) const;

    // Every value row, in display order.
    const std::vector<const Node*>& ValueRows() const { return value_rows_; }
    const std::vector<Node>& TopLevel() const { return top_; }

    // Validates and stores `text` as the new value of `row_name`; a row the map does not have
    // changes nothing. Leaves `error_text` empty when taken. Throws ConversionError for a text
    // that had to be a number. Gives the row it stored, or nullptr.
    const Node* Apply(const std::string& row_name, const std::string& text, std::string& error_text,
                      TDevices& model) const;

  private:
    void Index(const Node& node, MemorySizes memory);
    void RefuseUndeclaredSharing() const;
    void RefuseRowsNamedButMissing(const std::vector<std::string>& rule_rows) const;

    std::vector<Node> top_;
    std::vector<const Node*> value_rows_;
    std::unordered_map<std::string_view, const Node*> by_name_;
};

// The value rows of `map` with a byte of `memory` outside `stored`: rows whose value a file that
// keeps only the bytes `stored` would lose. Empty when `stored` covers the map.
std::vector<std::string> RowsOutside(const Map& map, Memory memory,
                                     const std::vector<std::size_t>& stored);

// The shown text of a value row.
std::string Decode(const Node& node, const TDevices& model);

// The bytes of the memory a place lives in.
const std::vector<std::uint8_t>& MemoryOf(const Node& node, const TDevices& model);
std::vector<std::uint8_t>& MemoryOf(const Node& node, TDevices& model);

// ---- Making nodes ----

Node Heading(std::string name, std::string caption, std::vector<Node> children = {});
// The same, moving the progress display by `steps` when it is made.
Node ProgressHeading(std::string name, std::string caption, std::vector<Node> children = {},
                     int steps = 10);
// The same node, moving the progress display by `steps` when it is made.
Node Advancing(Node node, int steps = 10);
Node Value(const Codec& codec, std::string name, std::string caption, Place place,
           ItemList items = {});
// A check row on one bit: "1" sets it, "0" clears it.
Node Check(std::string name, std::string caption, Place place);
// A pick row with a single item that is always shown and stored nowhere.
Node Fixed(std::string name, std::string caption, std::string item);
// The same heading with its row `child_name` shown but not editable.
Node WithReadOnly(Node heading, std::string_view child_name);
// "Шлейф №7", "Type_sl2": a text followed by a number.
std::string Numbered(std::string_view text, int number);
// A Name spelled from its template, each "{…}" in turn taking the next of `numbers`
// ("Razd{e}_1_{g}" with 63 and 8 is "Razd63_1_8"), so that the Name a row is found by is written
// whole in its entry. Throws std::logic_error when the numbers do not fill the template exactly.
std::string Spell(std::string_view name_template, std::initializer_list<int> numbers);

}  // namespace vertanum::rowmap
