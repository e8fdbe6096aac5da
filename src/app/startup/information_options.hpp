#pragma once

#include <optional>
#include <ostream>

namespace vertanum::app {

// `vertanum --help` and `vertanum --version`: answered on the terminal before Qt starts, so they
// work without a display (the manual page is made from them at build time). The exit code when
// one of them was given; nothing when the program should start as usual.
std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::ostream& out);

}  // namespace vertanum::app
