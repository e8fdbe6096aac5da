#include "support/run_cli.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/temp_folder.hpp"

namespace vertanum::testing {
namespace {

std::string Quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the command with stdout in a file and stderr where `stderr_to` says ("" for a file).
CliResult Run(const std::string& setup, const std::vector<std::string>& args,
              const std::string& stderr_to) {
    TempFolder dir;
    std::string command = setup.empty() ? "" : setup + "; ";
    command += CliCommand(args);
    command += " >" + Quote(dir.Path("out")) + " 2>" +
               Quote(stderr_to.empty() ? dir.Path("err") : stderr_to) + " </dev/null";
    CliResult result;
    int status = std::system(command.c_str());
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = dir.Read("out");
    result.err = dir.Read("err");
    return result;
}

}  // namespace

std::string CliCommand(const std::vector<std::string>& args) {
    // Only the built-in factory data, whatever firmware folder the user who runs the tests has.
    std::string command = "VERTANUM_FIRMWARE_DIR= " + Quote(VERTANUM_CLI);
    for (const auto& a : args) command += " " + Quote(a);
    return command;
}

CliResult RunCli(const std::vector<std::string>& args) {
    return Run("", args, "");
}

CliResult RunCliAfter(const std::string& setup, const std::vector<std::string>& args) {
    return Run(setup, args, "");
}

CliResult RunCliOnTerminal(const std::vector<std::string>& args) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    const std::string terminal = ::ptsname(master);
    // Held open for the whole run, so the terminal keeps its raw mode and the reader its end.
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    std::string drawn;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // every end of the terminal closed
            drawn.append(buffer, static_cast<std::size_t>(n));
        }
    });
    CliResult result = Run("", args, terminal);
    ::close(slave);
    reader.join();
    ::close(master);
    result.err = drawn;
    return result;
}

}  // namespace vertanum::testing
