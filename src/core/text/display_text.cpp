#include "text/display_text.hpp"

#include <algorithm>
#include <stdexcept>

#include "text/cp1251.hpp"
#include "text/display_charset.hpp"
#include "text/utf8.hpp"

namespace vertanum::text {
namespace {

constexpr std::uint8_t kFill = 0x20;
constexpr std::uint8_t kTerminator = 0x00;

void CheckInside(const std::vector<std::uint8_t>& image, DisplayText field) {
    if (field.address > image.size() || image.size() - field.address < field.width + 1) {
        throw std::out_of_range("console text field outside the image");
    }
}

}  // namespace

std::string CharacterError(std::size_t position) {
    return "Символ в позиции " + std::to_string(position) +
           " недопустимый!\r"
           "Разрешены символы:\r"
           "0..9,a..z,A..Z,а..я,А..Я,\r"
           "! \"#$%&()*+,-./:;<>=?[]_{}|";
}

DisplayTextEncoding EncodeDisplayText(std::string_view utf8, std::size_t width) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::max(width + 1, utf8.size()));
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t position = bytes.size() + 1;
        const auto code_point = NextCodePoint(utf8, pos);
        const auto cp1251 = code_point ? Cp1251ByteOf(*code_point) : std::nullopt;
        const std::uint8_t code = cp1251 ? ToDisplayChar(*cp1251) : std::uint8_t{0};
        if (code == 0) return {std::nullopt, CharacterError(position)};
        bytes.push_back(code);
    }
    if (bytes.size() > width) {
        return {std::nullopt,
                "Текст длиннее " + std::to_string(width) + " символов: он не поместится."};
    }
    bytes.resize(width, kFill);
    bytes.push_back(kTerminator);
    return {std::move(bytes), {}};
}

std::string ReadDisplayText(const std::vector<std::uint8_t>& image, DisplayText field) {
    CheckInside(image, field);
    std::string utf8;
    utf8.reserve(2 * field.width);
    for (std::size_t i = 0; i < field.width; ++i) {
        AppendUtf8(utf8, Cp1251CodePoint(FromDisplayChar(image[field.address + i])));
    }
    return utf8;
}

std::string WriteDisplayText(std::vector<std::uint8_t>& image, DisplayText field,
                             std::string_view utf8) {
    CheckInside(image, field);
    auto encoded = EncodeDisplayText(utf8, field.width);
    if (!encoded.bytes) return encoded.error;
    std::copy(encoded.bytes->begin(), encoded.bytes->end(),
              image.begin() + static_cast<std::ptrdiff_t>(field.address));
    return {};
}

}  // namespace vertanum::text
