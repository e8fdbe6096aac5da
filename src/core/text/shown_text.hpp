#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vertanum::text {

// How much of what the user gave a refusal quotes: a value, and a path (whose folders say more).
inline constexpr std::size_t kShownValueCharacters = 40;
inline constexpr std::size_t kShownPathCharacters = 120;

// A value, name or path the user gave, as a message quotes it: at most its first `limit`
// characters (then "…"), with control characters (NUL included) and bytes that are not UTF-8
// shown escaped ("\n", "\x1B", "\x00"), so that a message is never longer than a line or two for
// an input of any length and never drives the terminal.
std::string ShownValue(std::string_view text, std::size_t limit = kShownValueCharacters);

// A path as a message quotes it (ShownValue with the longer limit of a path).
inline std::string ShownPath(std::string_view path) {
    return ShownValue(path, kShownPathCharacters);
}

}  // namespace vertanum::text
