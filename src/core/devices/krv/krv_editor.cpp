#include "devices/krv/krv_editor.hpp"

#include <cstdio>
#include <optional>

#include "devices/krv/krv.hpp"
#include "framework/conversion_error.hpp"
#include "framework/editor/standard_codecs.hpp"
#include "framework/editor/value_patterns.hpp"
#include "framework/value_helpers.hpp"

namespace vertanum {
namespace {

using rowmap::Heading;
using rowmap::Map;
using rowmap::Memory;
using rowmap::Node;
using rowmap::Numbered;
using rowmap::Place;
using rowmap::Value;

// EEPROM layout.
constexpr std::size_t kAccessCodes = 0x00;   // 2 bytes per partition, BCD, high byte first
constexpr std::size_t kUserSets = 0x40;      // 4 bytes per user, little-endian bit set
constexpr std::size_t kAddressFlags = 0xF6;  // bits 7, 6 kept; 0x04 | (address - 1)
constexpr std::size_t kMasterCode = 0xFE;    // BCD, high byte first

const char* const kEvenText = "Проверьте правильность ввода поля.\rДанные должны быть четными.";
const char* const kRepeatedText = "Коды не должны повторяться.";

// A code of four decimal digits; blanks around it are allowed.
const std::regex& CodeText() {
    static const std::regex pattern{"^[\\s]*[\\d]{1,4}[\\s]*$"};
    return pattern;
}

const std::regex& AddressText() {
    static const std::regex pattern{"^[\\s]*[1234]{1,1}[\\s]*$"};
    return pattern;
}

Place InEeprom(std::size_t offset, int bit = 0, std::size_t length = 1) {
    return {offset, bit, length, Memory::Eeprom};
}

Place AccessCodePlace(int partition) {
    return InEeprom(kAccessCodes + 2 * static_cast<std::size_t>(partition - 1), 0, 2);
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& image, std::size_t address) {
    return static_cast<std::uint16_t>(image.at(address) << 8 | image.at(address + 1));
}

void StoreBcd(std::vector<std::uint8_t>& image, std::size_t address, std::int32_t number) {
    const auto bcd = static_cast<std::uint32_t>(BinaryToBcd(static_cast<std::uint16_t>(number)));
    image.at(address) = static_cast<std::uint8_t>(bcd >> 8);
    image.at(address + 1) = static_cast<std::uint8_t>(bcd);
}

// The code stored at `address`; nothing for a word whose digits are not all decimal.
std::optional<std::int32_t> CodeAt(const std::vector<std::uint8_t>& image, std::size_t address) {
    try {
        return BcdToBinary(WordAt(image, address));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// A stored code whose digits are not all decimal cannot be shown; its row stays empty until a
// new code is entered. The master code shows without leading zeros.
std::string DecodeMasterCode(const Node& node, const TDevices& model) {
    const auto code = CodeAt(rowmap::MemoryOf(node, model), node.place.offset);
    return code ? std::to_string(*code) : std::string();
}

bool ApplyMasterCode(const Node& node, const std::string& text, std::string& error_text,
                     TDevices& model) {
    if (!std::regex_search(text, CodeText())) {
        error_text = kCheckInputText;
        return false;
    }
    StoreBcd(rowmap::MemoryOf(node, model), node.place.offset, TrimmedStrToInt(text));
    return true;
}

// An access code shows its four digits.
std::string DecodeAccessCode(const Node& node, const TDevices& model) {
    const auto code = CodeAt(rowmap::MemoryOf(node, model), node.place.offset);
    if (!code) return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X",
                  static_cast<unsigned>(BinaryToBcd(static_cast<std::uint16_t>(*code))));
    return digits;
}

// Access codes are even, and no two partitions share one (0, no code, may repeat; a code that
// could not be decoded is none).
bool ApplyAccessCode(const Node& node, const std::string& text, std::string& error_text,
                     TDevices& model) {
    if (!std::regex_search(text, CodeText())) {
        error_text = kCheckInputText;
        return false;
    }
    const std::int32_t code = TrimmedStrToInt(text);
    if (code % 2 != 0) {
        error_text = kEvenText;
        return false;
    }
    std::vector<std::uint8_t>& image = rowmap::MemoryOf(node, model);
    if (code != 0) {
        for (int partition = 1; partition <= TInsKRVDevices::kPartitions; ++partition) {
            if (partition != node.number &&
                CodeAt(image, AccessCodePlace(partition).offset) == code) {
                error_text = kRepeatedText;
                return false;
            }
        }
    }
    StoreBcd(image, node.place.offset, code);
    return true;
}

// The flags byte and the address byte after it. Only an address the module knows is shown: the
// high nibble 6 marks a set address, the low one is the address - 1. Anything else (a new
// module, 0x64 to 0x6F) shows no address.
std::string DecodeAddress(const Node& node, const TDevices& model) {
    const std::uint8_t stored = rowmap::MemoryOf(node, model).at(node.place.offset + 1);
    if ((stored >> 4) != 6) return {};
    return rowmap::ItemAt(node.items, stored & 0x0Fu);
}

bool ApplyAddress(const Node& node, const std::string& text, std::string& error_text,
                  TDevices& model) {
    if (!std::regex_search(text, AddressText())) {
        error_text = kCheckInputText;
        return false;
    }
    std::vector<std::uint8_t>& image = rowmap::MemoryOf(node, model);
    const auto a = static_cast<std::uint8_t>(TrimmedStrToInt(text) - 1);
    std::uint8_t& flags = image.at(node.place.offset);
    flags = static_cast<std::uint8_t>((flags & 0xC0) | 0x04 | a);
    image.at(node.place.offset + 1) = static_cast<std::uint8_t>(0x60 | a);
    return true;
}

const rowmap::Codec kMasterCodeCodec{.name = "MasterCode",
                                     .kind = RowKind::Mask,
                                     .decode = DecodeMasterCode,
                                     .apply = ApplyMasterCode};
const rowmap::Codec kAccessCodeCodec{.name = "AccessCode",
                                     .kind = RowKind::Mask,
                                     .decode = DecodeAccessCode,
                                     .apply = ApplyAccessCode};
const rowmap::Codec kAddressCodec{
    .name = "KrvAddress", .kind = RowKind::Pick, .decode = DecodeAddress, .apply = ApplyAddress};

Node CodeRow(const rowmap::Codec& codec, std::string name, std::string caption, Place place) {
    Node row = Value(codec, std::move(name), std::move(caption), place);
    row.edit_mask = TInsKRVDevices::kCodeMask;
    return row;
}

// The partitions a user may enter: bit p - 1 of the user's four bytes, low byte first.
Node UserRows(int user) {
    Node heading = Heading(rowmap::Spell("Users{u}", {user}), Numbered("Пользователь", user));
    const std::size_t set = kUserSets + 4 * static_cast<std::size_t>(user - 1);
    for (int p = 1; p <= TInsKRVDevices::kPartitions; ++p) {
        heading.children.push_back(
            rowmap::Check(rowmap::Spell("Partition{u}_{p}", {user, p}), Numbered("Раздел", p),
                          InEeprom(set + static_cast<std::size_t>(p - 1) / 8, (p - 1) % 8)));
    }
    heading.steps_after_children = 1;
    return heading;
}

Map MakeMap() {
    std::vector<Node> rows;
    rows.push_back(rowmap::Advancing(
        CodeRow(kMasterCodeCodec, "MasterCode", "Код мастера", InEeprom(kMasterCode, 0, 2))));

    Node partitions = rowmap::ProgressHeading("Partition", "Разделы");
    for (int n = 1; n <= TInsKRVDevices::kPartitions; ++n) {
        Node code = CodeRow(kAccessCodeCodec, rowmap::Spell("AccessCode{n}", {n}),
                            Numbered("Код доступа к разделу №", n), AccessCodePlace(n));
        code.number = n;
        partitions.children.push_back(rowmap::Advancing(std::move(code), 1));
    }
    rows.push_back(std::move(partitions));

    Node users = rowmap::ProgressHeading("Users", "Пользователи", {}, 1);
    for (int u = 1; u <= TInsKRVDevices::kUsers; ++u) users.children.push_back(UserRows(u));
    users.steps_after_children = 1;
    rows.push_back(std::move(users));

    rows.push_back(Value(kAddressCodec, "Addr", "Адрес пульта", InEeprom(kAddressFlags, 0, 2),
                         NumberItems(1, 4)));
    return Map(std::move(rows), {TKRV::kFirmwareSize, TKRV::kEepromSize});
}

}  // namespace

const rowmap::Map& TInsKRVDevices::ParameterMap() {
    static const Map map = MakeMap();
    return map;
}

}  // namespace vertanum
