#pragma once

#include <optional>
#include <string>

namespace vertanum::cli {

inline constexpr double kLongestSckPhaseUs = 10000.0;

// `--sck US`: the shortest SCK phase in microseconds, a decimal number above 0 and at most
// kLongestSckPhaseUs ("2.5"). Nothing, with `error` set, for anything else.
std::optional<double> ParseSckPhase(const std::string& text, std::string& error);

}  // namespace vertanum::cli
