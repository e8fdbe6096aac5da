#include "display_text.hpp"

#include <stdexcept>
#include <string>

#include "text/display_text.hpp"

namespace factorygen {

std::vector<std::uint8_t> DisplayTextBytes(std::string_view utf8, std::size_t width) {
    // The program's own encoder, so that a factory text is stored exactly as an edit would be.
    auto encoded = vertanum::text::EncodeDisplayText(utf8, width);
    if (!encoded.bytes) {
        throw std::logic_error("\"" + std::string(utf8) + "\": " + encoded.error);
    }
    return std::move(*encoded.bytes);
}

Patch DisplayTextAt(unsigned offset, std::string_view utf8, std::size_t width) {
    return {offset, DisplayTextBytes(utf8, width)};
}

Patch RepeatField(unsigned offset, std::size_t count, const std::vector<std::uint8_t>& field) {
    Patch p{offset, {}};
    p.bytes.reserve(count * field.size());
    for (std::size_t i = 0; i < count; ++i)
        p.bytes.insert(p.bytes.end(), field.begin(), field.end());
    return p;
}

}  // namespace factorygen
