#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/editor/item_lists.hpp"
#include "framework/editor/row_model.hpp"
#include "framework/progress_display.hpp"

namespace vertanum::velkar {

// The program image of a Velkar device, parameters and code alike.
using Image = std::vector<std::uint8_t>;

// How far the progress display moves for a group of rows: on its heading, on each of its rows
// and at its end. Each map paces its groups its own way.
struct Pace {
    int heading = 0;
    int row = 0;
    int end = 0;
};

// Moves the progress display on.
class Steps {
  public:
    explicit Steps(ProgressDisplay& progress) : progress_(progress) {}
    void operator()(int by = 1) const {
        if (by != 0) progress_.SetPosition(progress_.Position() + by);
    }

  private:
    ProgressDisplay& progress_;
};

// "Шлейф №7", "К3": a caption stem followed by a number.
std::string Numbered(const char* stem, int number);

// The texts of a one-bit choice, a pick list the family shares.
ItemList BitChoice(const char* cleared, const char* set);

// A check row showing bit `bit` of the byte at `address`.
Row& AddFlag(RowModel& rows, Row& parent, std::string name, std::string caption, const Image& image,
             unsigned address, int bit);
// A pick row of two items showing the item of bit `bit` of the byte at `address`.
Row& AddBitChoice(RowModel& rows, Row& parent, std::string name, std::string caption,
                  const ItemList& items, const Image& image, unsigned address, int bit);
// A pick row of numbers showing the byte's decimal value, an item or not.
Row& AddNumber(RowModel& rows, Row* parent, std::string name, std::string caption,
               const ItemList& items, std::uint8_t byte);
// A pick row showing the item whose position is the byte (lists of 256 items: every byte has one).
Row& AddByteItem(RowModel& rows, Row* parent, std::string name, std::string caption,
                 const ItemList& items, std::uint8_t byte);

// Sets or clears one bit, leaving the others.
void StoreBit(Image& image, unsigned address, int bit, bool on);
// A check row's value: "1" sets the bit, "0" clears it, any other text changes nothing.
void StoreFlag(Image& image, unsigned address, int bit, const std::string& text);
// The byte a pick row with a "none" item stores: 0 for that item, else the integer of the text.
std::uint8_t ByteOfNoneOrNumber(const std::string& text, const char* none);

}  // namespace vertanum::velkar
