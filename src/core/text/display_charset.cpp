#include "text/display_charset.hpp"

#include <array>

namespace vertanum::text {
namespace {

// Display codes of А..Я (Windows-1251 0xC0..0xDF) and а..я (0xE0..0xFF).
constexpr std::array<std::uint8_t, 32> kUpperCase = {
    0x41, 0xA0, 0x42, 0xA1, 0xE0, 0x45, 0xA3, 0xA4,  // А Б В Г Д Е Ж З
    0xA5, 0xA6, 0x4B, 0xA7, 0x4D, 0x48, 0x4F, 0xA8,  // И Й К Л М Н О П
    0x50, 0x43, 0x54, 0xA9, 0xAA, 0x58, 0xE1, 0xAB,  // Р С Т У Ф Х Ц Ч
    0xAC, 0xE2, 0xAD, 0xAE, 0x62, 0xAF, 0xB0, 0xB1,  // Ш Щ Ъ Ы Ь Э Ю Я
};
constexpr std::array<std::uint8_t, 32> kLowerCase = {
    0x61, 0xB2, 0xB3, 0xB4, 0xE3, 0x65, 0xB6, 0xB7,  // а б в г д е ж з
    0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0x6F, 0xBE,  // и й к л м н о п
    0x70, 0x63, 0xBF, 0x79, 0xE4, 0x78, 0xE5, 0xC0,  // р с т у ф х ц ч
    0xC1, 0xE6, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,  // ш щ ъ ы ь э ю я
};
constexpr unsigned char kCapitalYo = 0xA8;  // Ё
constexpr unsigned char kSmallYo = 0xB8;    // ё
constexpr std::uint8_t kCapitalYoCode = 0xA2;
constexpr std::uint8_t kSmallYoCode = 0xB5;

constexpr std::uint8_t kNotShown = 0x00;
constexpr unsigned char kSpace = 0x20;
constexpr unsigned char kDoubleQuote = 0x22;

// Printable ASCII signs the display has no glyph for.
constexpr bool MissingSign(unsigned char c) {
    return c == '\'' || c == '@' || c == '\\' || c == '^' || c == '`';
}

constexpr std::uint8_t Encode(unsigned char c) {
    if (c >= 0x20 && c <= 0x7D) return MissingSign(c) ? kNotShown : c;
    if (c >= 0xC0 && c <= 0xDF) return kUpperCase[c - 0xC0];
    if (c >= 0xE0) return kLowerCase[c - 0xE0];
    if (c == kCapitalYo) return kCapitalYoCode;
    if (c == kSmallYo) return kSmallYoCode;
    return kNotShown;
}

constexpr std::array<std::uint8_t, 256> kToDisplay = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = Encode(static_cast<unsigned char>(c));
    return table;
}();

// The letters' own codes lead back to their letters; ASCII to itself; the two quote glyphs to
// the double quote; every byte without a glyph to a space.
constexpr std::array<unsigned char, 256> kFromDisplay = [] {
    std::array<unsigned char, 256> table{};
    for (auto& c : table) c = kSpace;
    for (unsigned c = 0x20; c <= 0x7D; ++c) {
        if (!MissingSign(static_cast<unsigned char>(c))) table[c] = static_cast<unsigned char>(c);
    }
    for (unsigned c = 0x80; c < 256; ++c) {
        const std::uint8_t code = Encode(static_cast<unsigned char>(c));
        if (code >= 0x80) table[code] = static_cast<unsigned char>(c);
    }
    table[0xC8] = kDoubleQuote;
    table[0xC9] = kDoubleQuote;
    return table;
}();

}  // namespace

std::uint8_t ToDisplayChar(unsigned char cp1251) {
    return kToDisplay[cp1251];
}

unsigned char FromDisplayChar(std::uint8_t display) {
    return kFromDisplay[display];
}

}  // namespace vertanum::text
