/*
 * Defines the standard codecs, each a pair of functions that turns a row's byte into its shown
 * text and stores an edited text back, together with helpers that read and write one byte of a
 * node's memory and a few node makers. The decodes that read memory go through ByteAt and the
 * applies write through ByteIn; both use vector::at, so an offset past the memory throws
 * std::out_of_range. Some codecs change only the place's bit and keep the other seven, while
 * others overwrite the whole byte. A refused text returns false, and only the range-checking
 * codecs fill in the check-input message.
 */
#include "framework/editor/standard_codecs.hpp"

#include "framework/conversion_error.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/editor/value_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum::rowmap {
namespace {

// Overwrites the whole byte; codecs that change one bit pass the old byte with only that bit
// altered.
void Store(const Node& node, TDevices& model, std::uint8_t value) {
    ByteIn(node, model) = value;
}

bool ApplyNumber(const Node& node, const std::string& text, std::string&, TDevices& model) {
    Store(node, model, ByteOf(text));
    return true;
}

// A stored 0 shows as "1", so bytes 0 and 1 read alike; any other byte shows as its number, e.g. 7
// as "7".
std::string DecodeNumberOneForZero(const Node& node, const TDevices& model) {
    const std::uint8_t byte = ByteAt(node, model);
    return std::to_string(byte == 0 ? 1 : byte);
}

std::string DecodeItemAtByte(const Node& node, const TDevices& model) {
    // The byte is an index into the items; a byte past the end of the list shows as empty text
    // through ItemAt.
    return ItemAt(node.items, ByteAt(node, model));
}

bool ApplyItemAtByte(const Node& node, const std::string& text, std::string&, TDevices& model) {
    // The first item stores 0; any other text is read as a number and only its low eight bits are
    // kept.
    Store(node, model, text == ItemAt(node.items, 0) ? 0 : ByteOf(text));
    return true;
}

bool ApplyBitItem(const Node& node, const std::string& text, std::string&, TDevices& model) {
    // Only the second item sets the bit; the first item and any other text clear it, and the rest
    // of the byte is kept.
    Store(node, model, WithBit(ByteAt(node, model), node.place.bit, text == ItemAt(node.items, 1)));
    return true;
}

bool ApplyByteItem(const Node& node, const std::string& text, std::string&, TDevices& model) {
    // Writes the whole byte as 1 for the second item and 0 otherwise, clearing every other bit of
    // it, while decoding reads only the place's bit.
    Store(node, model, text == ItemAt(node.items, 1) ? 1 : 0);
    return true;
}

std::string DecodeCheckBit(const Node& node, const TDevices& model) {
    return BitTest(ByteAt(node, model), node.place.bit) ? kChecked : kUnchecked;
}

bool ApplyCheckBit(const Node& node, const std::string& text, std::string&, TDevices& model) {
    // Any other text is refused with no error text and leaves the byte unchanged.
    if (text != kChecked && text != kUnchecked) return false;
    Store(node, model, WithBit(ByteAt(node, model), node.place.bit, text == kChecked));
    return true;
}

std::string DecodeAddress(const Node& node, const TDevices& model) {
    // Only the low five bits are the address and the upper three are ignored: byte 0x25 shows "5",
    // and 0 shows "1".
    const int address = ByteAt(node, model) & 0x1F;
    return std::to_string(address == 0 ? 1 : address);
}

bool ApplyAddress(const Node& node, const std::string& text, std::string& error_text,
                  TDevices& model) {
    // The text must first match the address pattern and then lie in 1..31 as a number; either
    // failure sets the check-input message. The whole byte is written, so the upper three bits
    // that decoding ignores are cleared.
    if (!std::regex_search(text, AddressPattern())) {
        error_text = kCheckInputText;
        return false;
    }
    const std::int32_t address = TrimmedStrToInt(text);
    if (address < 1 || address > 31) {
        error_text = kCheckInputText;
        return false;
    }
    Store(node, model, static_cast<std::uint8_t>(address));
    return true;
}

// Shows the first item whatever the model holds.
std::string DecodeFixed(const Node& node, const TDevices&) {
    return ItemAt(node.items, 0);
}

// Refuses every text without giving a reason, so a fixed row never changes memory.
bool ApplyNothing(const Node&, const std::string&, std::string&, TDevices&) {
    return false;
}

bool ApplyByteUnlessFirst(const Node& node, const std::string& text, std::string&,
                          TDevices& model) {
    // Writes the whole byte: 0 for the first item and 1 for any other text.
    Store(node, model, text == ItemAt(node.items, 0) ? 0 : 1);
    return true;
}

bool ApplyTrimmedNumber(const Node& node, const std::string& text, std::string&, TDevices& model) {
    Store(node, model, TrimmedByteOf(text));
    return true;
}

std::string DecodeItemOrNumberAtByte(const Node& node, const TDevices& model) {
    const std::uint8_t byte = ByteAt(node, model);
    // A byte inside the item list shows its item, and a larger one shows its number: with three
    // items, byte 1 shows the second item and byte 5 shows "5".
    return byte < node.items->size() ? (*node.items)[byte] : std::to_string(byte);
}

bool ApplyItemOrNumberAtByte(const Node& node, const std::string& text, std::string&,
                             TDevices& model) {
    // The first item stores 0; any other text is trimmed, read as a number and cut to its low
    // eight bits.
    Store(node, model, text == ItemAt(node.items, 0) ? std::uint8_t{0} : TrimmedByteOf(text));
    return true;
}

bool ApplyItemAtByteWithin255(const Node& node, const std::string& text, std::string& error_text,
                              TDevices& model) {
    if (text == ItemAt(node.items, 0)) {
        Store(node, model, 0);
        return true;
    }
    // Unlike ApplyItemAtByte, a number outside 0..255 is refused with the check-input message
    // instead of wrapping: "255" is stored and "256" is refused.
    const std::int32_t number = StrToInt(text);
    if (number < 0 || number > 255) {
        error_text = kCheckInputText;
        return false;
    }
    Store(node, model, static_cast<std::uint8_t>(number));
    return true;
}

bool ApplyCheckNumber(const Node& node, const std::string& text, std::string&, TDevices& model) {
    const std::int32_t value = StrToInt(text);
    // Only texts that read as 0 or 1 are taken; others are refused silently. The place's bit is
    // set or cleared and the rest of the byte is kept.
    if (value != 0 && value != 1) return false;
    Store(node, model, WithBit(ByteAt(node, model), node.place.bit, value == 1));
    return true;
}

}  // namespace

const Codec kNumber{
    .name = "Number", .kind = RowKind::Pick, .decode = DecodeNumber, .apply = ApplyNumber};
const Codec kNumberOneForZero{.name = "NumberOneForZero",
                              .kind = RowKind::Pick,
                              .decode = DecodeNumberOneForZero,
                              .apply = ApplyNumber};
const Codec kItemAtByte{.name = "ItemAtByte",
                        .kind = RowKind::Pick,
                        .decode = DecodeItemAtByte,
                        .apply = ApplyItemAtByte};
// kBitItem and kByteItem decode alike from the place's bit, but on storing the first keeps the
// other bits and the second overwrites the whole byte.
const Codec kBitItem{.name = "BitItem",
                     .kind = RowKind::Pick,
                     .decode = DecodeBitItem,
                     .apply = ApplyBitItem,
                     .on_bit = true};
const Codec kByteItem{.name = "ByteItem",
                      .kind = RowKind::Pick,
                      .decode = DecodeBitItem,
                      .apply = ApplyByteItem,
                      .on_bit = true};
const Codec kCheckBit{.name = "CheckBit",
                      .kind = RowKind::Check,
                      .decode = DecodeCheckBit,
                      .apply = ApplyCheckBit,
                      .on_bit = true};
const Codec kAddress{
    .name = "Address", .kind = RowKind::Pick, .decode = DecodeAddress, .apply = ApplyAddress};
// Has no place: the text is always its first item, and nothing is ever stored.
const Codec kFixed{.name = "Fixed",
                   .kind = RowKind::Pick,
                   .decode = DecodeFixed,
                   .apply = ApplyNothing,
                   .has_place = false};
// Sets the bit for any text except the first item, which clears it; the other bits are kept.
const Codec kBitUnlessFirst{.name = "BitUnlessFirst",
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
const Codec kItemOrNumberAtByte{.name = "ItemOrNumberAtByte",
                                .kind = RowKind::Pick,
                                .decode = DecodeItemOrNumberAtByte,
                                .apply = ApplyItemOrNumberAtByte};
const Codec kItemAtByteWithin255{.name = "ItemAtByteWithin255",
                                 .kind = RowKind::Pick,
                                 .decode = DecodeItemAtByte,
                                 .apply = ApplyItemAtByteWithin255};
const Codec kCheckNumber{.name = "CheckNumber",
                         .kind = RowKind::Check,
                         .decode = DecodeCheckBit,
                         .apply = ApplyCheckNumber,
                         .on_bit = true};

std::uint8_t ByteAt(const Node& node, const TDevices& model) {
    // vector::at throws std::out_of_range for an offset past the end of the memory instead of
    // reading beyond it.
    return MemoryOf(node, model).at(node.place.offset);
}

std::uint8_t& ByteIn(const Node& node, TDevices& model) {
    return MemoryOf(node, model).at(node.place.offset);
}

std::string DecodeBitItem(const Node& node, const TDevices& model) {
    return ItemAt(node.items, BitTest(ByteAt(node, model), node.place.bit) ? 1 : 0);
}

std::string DecodeNumber(const Node& node, const TDevices& model) {
    return std::to_string(ByteAt(node, model));
}

bool ApplyBitUnlessFirst(const Node& node, const std::string& text, std::string&, TDevices& model) {
    std::uint8_t& byte = ByteIn(node, model);
    // Any text other than the first item sets the bit, including a text that is not in the list at
    // all.
    byte = WithBit(byte, node.place.bit, text != ItemAt(node.items, 0));
    return true;
}

const std::string& ItemAt(const ItemList& items, std::size_t index) {
    // A null list or an index past the end gives a static empty string, so callers can compare
    // against the result without checks, and the reference stays valid after the call.
    static const std::string none;
    return items && index < items->size() ? (*items)[index] : none;
}

std::uint8_t WithBit(std::uint8_t byte, int bit, bool on) {
    return static_cast<std::uint8_t>(on ? BitSet(byte, bit) : BitClear(byte, bit));
}

std::uint8_t ByteOf(const std::string& text) {
    // Keeps the low eight bits of the number, so "300" stores 44 and "-1" stores 255.
    return static_cast<std::uint8_t>(StrToInt(text) & 0xFF);
}

std::uint8_t TrimmedByteOf(const std::string& text) {
    // Trims the text before reading it, then keeps the low eight bits just as ByteOf does.
    return static_cast<std::uint8_t>(TrimmedStrToInt(text) & 0xFF);
}

Node AddressRow(std::size_t offset) {
    // The place takes its offset from the argument, and the Place defaults supply program memory,
    // bit 0 and length 1.
    return Value(kAddress, "Addr", "Адрес прибора в системе", {offset}, NumberItems(1, 31));
}

Node Check(std::string name, std::string caption, Place place) {
    return Value(kCheckBit, std::move(name), std::move(caption), place);
}

Node Fixed(std::string name, std::string caption, std::string item) {
    // The empty place and the single item make a row whose shown text is `item` and which stores
    // nothing.
    return Value(kFixed, std::move(name), std::move(caption), {}, MakeItems({std::move(item)}));
}

}  // namespace vertanum::rowmap
