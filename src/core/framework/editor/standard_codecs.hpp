#pragma once

#include "framework/editor/row_map.hpp"

// The codecs most rows of every family use, each a decode and an apply over one byte.
namespace vertanum::rowmap {

// The texts of check rows.
inline constexpr const char* kChecked = "1";
inline constexpr const char* kUnchecked = "0";

// The byte in decimal; the number stored (its low 8 bits).
extern const Codec kNumber;
// The byte in decimal, "1" for 0; the number stored.
extern const Codec kNumberOneForZero;
// The item at index = byte; the first item stores 0, any other its number.
extern const Codec kItemAtByte;
// The item at index = the bit; exactly the second item sets it.
extern const Codec kBitItem;
// The item at index = bit 0; the whole byte written as 0 or 1.
extern const Codec kByteItem;
// A check row on one bit: "1" sets it, "0" clears it, any other text changes nothing.
extern const Codec kCheckBit;
// A device address: bits 0-4 shown, "1" for 0; only 1 to 31 is taken, the whole byte written.
extern const Codec kAddress;
// A single item, always shown, no byte behind it.
extern const Codec kFixed;
// The item at index = the bit; the first item clears it, any other text sets it.
extern const Codec kBitUnlessFirst;
// The item at index = bit 0; the whole byte written as 0 for the first item and 1 for any other
// text.
extern const Codec kByteUnlessFirst;
// The byte in decimal; the integer of the text, blanks around it allowed, stored as its low byte.
extern const Codec kTrimmedNumber;
// The item at index = byte, a byte past the list shown as its number; the first item stores 0,
// any other text its integer (blanks around it allowed) as its low byte.
extern const Codec kItemOrNumberAtByte;
// The item at index = byte (a byte past the list shows nothing); the first item stores 0, any
// other text its number, refused with the common refusal text outside 0 to 255.
extern const Codec kItemAtByteWithin255;
// A check row on one bit: the number 0 clears it, 1 sets it, another number changes nothing; a
// text that is no number is refused by the conversion.
extern const Codec kCheckNumber;

// The row of a device's address in its system, "Addr", 1 to 31 at `offset` of the program image.
Node AddressRow(std::size_t offset);

// The pieces the codecs above are made of, for the codecs of a family.
// The byte a node's place names, to read and to change.
std::uint8_t ByteAt(const Node& node, const TDevices& model);
std::uint8_t& ByteIn(const Node& node, TDevices& model);
// The item at index = the node's bit.
std::string DecodeBitItem(const Node& node, const TDevices& model);
// The byte in decimal.
std::string DecodeNumber(const Node& node, const TDevices& model);
// The first item clears the node's bit, any other text sets it.
bool ApplyBitUnlessFirst(const Node& node, const std::string& text, std::string& error_text,
                         TDevices& model);

// The item of a list at `index`, or an empty text for an index the list lacks.
const std::string& ItemAt(const ItemList& items, std::size_t index);
// The byte with one bit set or cleared.
std::uint8_t WithBit(std::uint8_t byte, int bit, bool on);
// The number of a value text, keeping its low 8 bits as the byte does. Throws ConversionError.
std::uint8_t ByteOf(const std::string& text);
// The same, blanks around the number allowed. Throws ConversionError.
std::uint8_t TrimmedByteOf(const std::string& text);

}  // namespace vertanum::rowmap
