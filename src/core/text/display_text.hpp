#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vertanum::text {

// A console text in an image: `width` display characters from `address` on, space padded, then
// a 0x00 terminator, so the field takes width + 1 bytes.
struct DisplayText {
    std::size_t address = 0;
    std::size_t width = 0;
};

// The message for a text whose character at `position` (counted in characters from 1) the
// display cannot show: four lines joined by carriage returns, naming the characters allowed.
std::string CharacterError(std::size_t position);

// The width + 1 bytes of a field holding the UTF-8 text `utf8`, or why it cannot be held.
struct DisplayTextEncoding {
    std::optional<std::vector<std::uint8_t>> bytes;  // nothing when refused
    std::string error;                               // CharacterError, or the length refusal
};

// Converts character by character; the first character the display cannot show (or malformed
// UTF-8) refuses the text with CharacterError for its position. A text of more than `width`
// characters is refused too.
DisplayTextEncoding EncodeDisplayText(std::string_view utf8, std::size_t width);

// The text of a field as UTF-8: exactly `width` characters; the terminator is not read.
// Throws std::out_of_range when the field does not lie inside the image.
std::string ReadDisplayText(const std::vector<std::uint8_t>& image, DisplayText field);

// Stores `utf8` into the field and returns an empty text, or returns the refusal and leaves
// every byte of the image as it was. An accepted text rewrites all width + 1 bytes.
// Throws std::out_of_range when the field does not lie inside the image.
std::string WriteDisplayText(std::vector<std::uint8_t>& image, DisplayText field,
                             std::string_view utf8);

}  // namespace vertanum::text
