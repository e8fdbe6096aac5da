#pragma once

// The maps check the texts of values with std::regex (ECMAScript), each pattern
// compiled once. libstdc++'s <regex> trips GCC's -Wmaybe-uninitialized inside its own automaton
// when built with the sanitizers; the warning concerns the library's code, not ours.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace vertanum::rowmap {

// The text of a device address: one or two digits, blanks around them allowed. Keeps a long run
// of digits from reaching the conversion.
inline const std::regex& AddressPattern() {
    static const std::regex pattern{"^[\\s]*[\\d]{1,2}[\\s]*$"};
    return pattern;
}

}  // namespace vertanum::rowmap
