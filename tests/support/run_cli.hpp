#pragma once

#include <string>
#include <vector>

namespace vertanum::testing {

struct CliResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs vertanum-cli with the given words (each quoted for the shell) and collects what it says.
// It sees no user firmware folder, only the built-in factory data.
CliResult RunCli(const std::vector<std::string>& args);

// The same, after the shell has run `setup` (for example "ulimit -f 1"), whose effects the
// program inherits.
CliResult RunCliAfter(const std::string& setup, const std::vector<std::string>& args);

// The same with stderr on a terminal (a pseudo-terminal in raw mode, so the bytes arrive as
// written), as when a user runs it by hand.
CliResult RunCliOnTerminal(const std::vector<std::string>& args);

// The shell command that runs vertanum-cli with the given words, for tests that start several.
std::string CliCommand(const std::vector<std::string>& args);

}  // namespace vertanum::testing
