#include "text/shown_text.hpp"

#include <cstdio>

#include "text/utf8.hpp"

namespace vertanum::text {

std::string ShownValue(std::string_view text, std::size_t limit) {
    std::string shown;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        if (count == limit) return shown + "…";
        const std::size_t start = pos;
        const auto code_point = NextCodePoint(text, pos);
        char escaped[8];
        if (!code_point) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X",
                          static_cast<unsigned char>(text[start]));
            shown += escaped;
        } else if (*code_point == U'\n') {
            shown += "\\n";
        } else if (*code_point == U'\r') {
            shown += "\\r";
        } else if (*code_point == U'\t') {
            shown += "\\t";
        } else if (*code_point < 0x20 || (*code_point >= 0x7F && *code_point < 0xA0)) {
            // The C1 controls too: a terminal takes U+009B for the start of an escape sequence.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(*code_point));
            shown += escaped;
        } else {
            shown.append(text.substr(start, pos - start));
        }
    }
    return shown;
}

}  // namespace vertanum::text
