#include "framework/conversion_error.hpp"

#include "config/configuration_file.hpp"

namespace vertanum {

std::int32_t StrToInt(std::string_view text) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    auto value = config::ParseProfileInteger(t);
    if (!value) throw ConversionError(text);
    return *value;
}

std::int32_t TrimmedStrToInt(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    const auto last = text.find_last_not_of(kBlanks);
    if (first == std::string_view::npos) throw ConversionError(text);
    try {
        return StrToInt(text.substr(first, last - first + 1));
    } catch (const ConversionError&) {
        throw ConversionError(text);
    }
}

}  // namespace vertanum
