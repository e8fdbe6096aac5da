#include "text/display_charset.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "text/cp1251.hpp"
#include "text/display_text.hpp"

using namespace vertanum::text;

namespace {

unsigned char Cp1251Of(const char* utf8_letter) {
    return static_cast<unsigned char>(Utf8ToCp1251OrThrow(utf8_letter).at(0));
}

// The console's letter table: each Cyrillic letter and its display byte.
const std::map<std::string, std::uint8_t>& LetterTable() {
    static const std::map<std::string, std::uint8_t> table = {
        {"А", 0x41}, {"а", 0x61}, {"Б", 0xA0}, {"б", 0xB2}, {"В", 0x42}, {"в", 0xB3}, {"Г", 0xA1},
        {"г", 0xB4}, {"Д", 0xE0}, {"д", 0xE3}, {"Е", 0x45}, {"е", 0x65}, {"Ж", 0xA3}, {"ж", 0xB6},
        {"З", 0xA4}, {"з", 0xB7}, {"И", 0xA5}, {"и", 0xB8}, {"Й", 0xA6}, {"й", 0xB9}, {"К", 0x4B},
        {"к", 0xBA}, {"Л", 0xA7}, {"л", 0xBB}, {"М", 0x4D}, {"м", 0xBC}, {"Н", 0x48}, {"н", 0xBD},
        {"О", 0x4F}, {"о", 0x6F}, {"П", 0xA8}, {"п", 0xBE}, {"Р", 0x50}, {"р", 0x70}, {"С", 0x43},
        {"с", 0x63}, {"Т", 0x54}, {"т", 0xBF}, {"У", 0xA9}, {"у", 0x79}, {"Ф", 0xAA}, {"ф", 0xE4},
        {"Х", 0x58}, {"х", 0x78}, {"Ц", 0xE1}, {"ц", 0xE5}, {"Ч", 0xAB}, {"ч", 0xC0}, {"Ш", 0xAC},
        {"ш", 0xC1}, {"Щ", 0xE2}, {"щ", 0xE6}, {"Ъ", 0xAD}, {"ъ", 0xC2}, {"Ы", 0xAE}, {"ы", 0xC3},
        {"Ь", 0x62}, {"ь", 0xC4}, {"Э", 0xAF}, {"э", 0xC5}, {"Ю", 0xB0}, {"ю", 0xC6}, {"Я", 0xB1},
        {"я", 0xC7}, {"Ё", 0xA2}, {"ё", 0xB5},
    };
    return table;
}

// The letters with display codes of their own, in the order of their codes.
const struct {
    std::uint8_t first;
    const char* letters;
} kOwnCodeRuns[] = {
    {0xA0, "БГЁЖЗИЙЛПУФЧШЪЫЭЮЯ"},
    {0xB2, "бвгёжзийклмнптчшъыьэюя"},
    {0xE0, "ДЦЩдфцщ"},
};

// The letters shown as Latin letters, and the Latin letter each comes back as.
const std::map<std::string, char> kLookAlikes = {
    {"А", 'A'}, {"В", 'B'}, {"Е", 'E'}, {"К", 'K'}, {"М", 'M'}, {"Н", 'H'}, {"О", 'O'},
    {"Р", 'P'}, {"С", 'C'}, {"Т", 'T'}, {"Х", 'X'}, {"Ь", 'b'}, {"а", 'a'}, {"е", 'e'},
    {"о", 'o'}, {"р", 'p'}, {"с", 'c'}, {"у", 'y'}, {"х", 'x'},
};

bool MissingAsciiSign(int c) {
    return c == 0x27 || c == 0x40 || c == 0x5C || c == 0x5E || c == 0x60;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

}  // namespace

TEST(DisplayCharset, EveryWindows1251CharacterGoesToItsDisplayByte) {
    std::map<int, std::uint8_t> letters;
    for (const auto& [letter, code] : LetterTable()) letters[Cp1251Of(letter.c_str())] = code;
    ASSERT_EQ(letters.size(), 66u);

    for (int c = 0; c < 256; ++c) {
        std::uint8_t expected = 0x00;
        if (c >= 0x20 && c <= 0x7D && !MissingAsciiSign(c)) expected = static_cast<std::uint8_t>(c);
        if (letters.count(c)) expected = letters[c];
        EXPECT_EQ(ToDisplayChar(static_cast<unsigned char>(c)), expected) << "1251 byte " << c;
    }
    EXPECT_EQ(ToDisplayChar(Cp1251Of("№")), 0x00);
    EXPECT_EQ(ToDisplayChar('~'), 0x00);
}

TEST(DisplayCharset, EveryDisplayByteReadsAsItsCharacter) {
    std::map<int, unsigned char> own;
    for (const auto& run : kOwnCodeRuns) {
        const std::string letters = Utf8ToCp1251OrThrow(run.letters);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            own[run.first + static_cast<int>(i)] = static_cast<unsigned char>(letters[i]);
        }
    }
    ASSERT_EQ(own.size(), 47u);

    for (int d = 0; d < 256; ++d) {
        unsigned char expected = ' ';
        if (d >= 0x20 && d <= 0x7D && !MissingAsciiSign(d))
            expected = static_cast<unsigned char>(d);
        if (own.count(d)) expected = own[d];
        if (d == 0xC8 || d == 0xC9) expected = '"';
        EXPECT_EQ(FromDisplayChar(static_cast<std::uint8_t>(d)), expected) << "display byte " << d;
    }
}

TEST(DisplayCharset, ThereAndBackKeepsEveryCharacterButTheKnownExceptions) {
    // Display bytes that read as something other than a space come back, except the two quote
    // glyphs, which come back as the double quote.
    for (int d = 0; d < 256; ++d) {
        const unsigned char c = FromDisplayChar(static_cast<std::uint8_t>(d));
        if (c == ' ' && d != 0x20) continue;
        const std::uint8_t expected =
            (d == 0xC8 || d == 0xC9) ? 0x22 : static_cast<std::uint8_t>(d);
        EXPECT_EQ(ToDisplayChar(c), expected) << "display byte " << d;
    }
    // Characters the display takes come back, except the 19 look-alikes, which come back Latin.
    std::map<int, char> latin;
    for (const auto& [letter, l] : kLookAlikes) latin[Cp1251Of(letter.c_str())] = l;
    ASSERT_EQ(latin.size(), 19u);
    int accepted = 0;
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t code = ToDisplayChar(static_cast<unsigned char>(c));
        if (code == 0x00) continue;
        ++accepted;
        const unsigned char expected =
            latin.count(c) ? static_cast<unsigned char>(latin[c]) : static_cast<unsigned char>(c);
        EXPECT_EQ(FromDisplayChar(code), expected) << "1251 byte " << c;
    }
    // 94 ASCII characters less the 5 missing signs, and 66 letters.
    EXPECT_EQ(accepted, 89 + 66);
}

TEST(DisplayText, StoresTheTextPaddedAndTerminated) {
    struct Case {
        const char* text;
        std::size_t width;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"Пожар", 5, Bytes({0xA8, 0x6F, 0xB6, 0x61, 0x70, 0x00})},
        {"", 11, Bytes({0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00})},
        {"Вним.", 5, Bytes({0x42, 0xBD, 0xB8, 0xBC, 0x2E, 0x00})},
        {"Ёж 1", 5, Bytes({0xA2, 0xB6, 0x20, 0x31, 0x20, 0x00})},
        {"\"{|}\"", 5, Bytes({0x22, 0x7B, 0x7C, 0x7D, 0x22, 0x00})},
    };
    for (const auto& c : cases) {
        // Old bytes everywhere, and a guard byte on each side of the field.
        std::vector<std::uint8_t> image(c.width + 3, 0xEE);
        EXPECT_EQ(WriteDisplayText(image, {1, c.width}, c.text), "") << c.text;
        std::vector<std::uint8_t> expected;
        expected.reserve(c.bytes.size() + 2);
        expected.push_back(0xEE);
        for (std::uint8_t b : c.bytes) expected.push_back(b);
        expected.push_back(0xEE);
        EXPECT_EQ(image, expected) << c.text;
    }
}

TEST(DisplayText, ReadsExactlyTheWidthThroughTheCharset) {
    struct Case {
        std::vector<std::uint8_t> field;
        const char* text;
    } cases[] = {
        // П, Latin o, ж, Latin a, Latin p.
        {Bytes({0xA8, 0x6F, 0xB6, 0x61, 0x70, 0x00}), "Пoжap"},
        {Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), "     "},
        {Bytes({0xFF, 0x41, 0xC8, 0xC9, 0x00, 0x00}), " A\"\" "},
        // The terminator is not read, whatever it holds.
        {Bytes({0x31, 0x32, 0x33, 0x34, 0x35, 0x41}), "12345"},
        {Bytes({0x40, 0x7E, 0xE6, 0xE7, 0x9F, 0x00}), "  щ  "},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDisplayText(c.field, {0, 5}), c.text) << c.text;
}

TEST(DisplayText, ARefusedTextNamesItsFirstBadCharacterAndChangesNoByte) {
    struct Case {
        const char* text;
        std::size_t position;
    } cases[] = {
        {"ab@d", 3},
        {"№1", 1},
        // Positions count characters, not bytes.
        {"ЖЖЖ~", 4},
        {"a'b@", 2},
        {"ключ\\", 5},
        {"x\tz", 2},
        {"€", 1},
        {"日", 1},
        {"ab\xC3", 3},
        // A bad character is reported even past the field's width.
        {"abcdefg^", 8},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> image = Bytes({1, 2, 3, 4, 5, 6, 7});
        const auto before = image;
        EXPECT_EQ(WriteDisplayText(image, {0, 5}, c.text), CharacterError(c.position)) << c.text;
        EXPECT_EQ(image, before) << c.text;
    }
}

TEST(DisplayText, ATextLongerThanTheFieldIsRefusedWhole) {
    std::vector<std::uint8_t> image(7, 0x11);
    const auto before = image;
    const std::string error = WriteDisplayText(image, {0, 5}, "Пожары");
    EXPECT_NE(error.find("5"), std::string::npos) << error;
    EXPECT_EQ(image, before);
    EXPECT_EQ(WriteDisplayText(image, {0, 5}, "Пожар"), "");
}

TEST(DisplayText, CharacterErrorHasFourLines) {
    EXPECT_EQ(CharacterError(3),
              "Символ в позиции 3 недопустимый!\rРазрешены символы:\r0..9,a..z,A..Z,а..я,А..Я,\r"
              "! \"#$%&()*+,-./:;<>=?[]_{}|");
    EXPECT_EQ(CharacterError(16).substr(0, CharacterError(16).find('\r')),
              "Символ в позиции 16 недопустимый!");
    // Every character the last line names can be stored.
    const std::string named = "! \"#$%&()*+,-./:;<>=?[]_{}|";
    for (char c : named) EXPECT_NE(ToDisplayChar(static_cast<unsigned char>(c)), 0x00) << c;
}

TEST(DisplayText, AFieldOutsideTheImageIsAnErrorNotAWrite) {
    std::vector<std::uint8_t> image(10, 0);
    EXPECT_THROW(ReadDisplayText(image, {5, 5}), std::out_of_range);
    EXPECT_THROW(WriteDisplayText(image, {5, 5}, "a"), std::out_of_range);
    EXPECT_THROW(WriteDisplayText(image, {11, 0}, ""), std::out_of_range);
    EXPECT_EQ(image, std::vector<std::uint8_t>(10, 0));
    EXPECT_EQ(ReadDisplayText(image, {4, 5}), "     ");
}
