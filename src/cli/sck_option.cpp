#include "sck_option.hpp"

#include <charconv>
#include <cmath>

#include "text/shown_text.hpp"

namespace vertanum::cli {

std::optional<double> ParseSckPhase(const std::string& text, std::string& error) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0.0 ||
        value > kLongestSckPhaseUs) {
        error = "--sck: полупериод SCK в микросекундах — десятичное число больше 0 и не больше " +
                std::to_string(static_cast<int>(kLongestSckPhaseUs)) + ": " +
                vertanum::text::ShownValue(text);
        return std::nullopt;
    }
    return value;
}

}  // namespace vertanum::cli
