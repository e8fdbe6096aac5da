#include "text/letter_case.hpp"

#include "text/utf8.hpp"

namespace vertanum::text {
namespace {

char32_t UpperCodePoint(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= U'а' && c <= U'я') return c - 0x20;  // а..я to А..Я
    if (c >= U'ѐ' && c <= U'џ') return c - 0x50;  // ѐ..џ (ё among them) to Ѐ..Џ
    return c;
}

}  // namespace

std::string UpperCase(std::string_view utf8) {
    std::string upper;
    upper.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        if (auto c = NextCodePoint(utf8, pos)) {
            AppendUtf8(upper, UpperCodePoint(*c));
        } else {
            upper.append(utf8, start, pos - start);
        }
    }
    return upper;
}

}  // namespace vertanum::text
