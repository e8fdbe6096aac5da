#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/file_io.hpp"
#include "config/file_lock.hpp"
#include "framework/device_registry.hpp"
#include "framework/messages.hpp"
#include "resources/resource_store.hpp"
#include "text/shown_text.hpp"

namespace vertanum::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

using text::ShownPath;
using text::ShownValue;

// A message box's text for a terminal: a line for each of its lines, each escaped and cut as a
// refusal quotes a value (at a length no message of ours reaches), so that whatever a message
// quotes from a file or the command line never drives the terminal.
std::string TerminalText(std::string_view text);

// Message boxes on a terminal: the text on stderr, answered with the box's default.
class TerminalMessages : public Messages {
  public:
    MessageAnswer Show(const MessageBox& box) override;
};

// Command-line words split into positional words and options. `valued` options take the next
// word as their value, once; `repeated` options take it as often as they are given; `flags` take
// none.
class Arguments {
  public:
    Arguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
              const std::set<std::string>& flags, const std::set<std::string>& repeated = {});

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& positional() const { return positional_; }
    std::optional<std::string> value(const std::string& option) const;
    // Every value of a repeated option, in the order given.
    std::vector<std::string> values(const std::string& option) const;
    bool has(const std::string& option) const { return present_.count(option) > 0; }

  private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> repeated_values_;
    std::set<std::string> present_;
    std::string error_;
};

// Prints a usage error and gives the usage exit code.
int UsageError(const std::string& text);

// Puts std::cout straight onto the standard output's descriptor, so that a write that fails is
// known with its reason (the C library's buffer would forget it). Called once, first thing.
void SendStandardOutputDirectly();

// Sends what the command printed on stdout; false after saying why it could not (a full disk, a
// closed pipe): a result that was not delivered is not a success.
bool FlushStandardOutput();

// Everything a command works on: the registry with one model loaded as a document.
struct Session {
    TerminalMessages messages;
    resources::ResourceStore resources;
    DeviceRegistry registry{DeviceContext{&messages, &resources}};
    TDevices* model = nullptr;
    int position = -1;
};

// Loads the document a command names: FILE (its model found by its Type), or a new document of
// MODEL from its factory data. Nothing, after saying why on stderr, when that fails; the exit
// code then goes to `exit_code` (a MODEL that is not registered is a usage error).
std::unique_ptr<Session> OpenDocument(const std::optional<std::string>& file,
                                      const std::optional<std::string>& new_model,
                                      int* exit_code = nullptr);

// Saves the loaded document to `target`. An existing file there is kept as its .BAK, with its
// permissions and owner, and replaced atomically (an older .BAK goes only once the new file is in
// place; a backup that cannot be made refuses the save): over the document's own file by the file
// updated in place, over another file by a whole new file. A folder, a device or a write-protected
// file is refused and left alone, and so is the document's own file when another program has
// changed it since it was loaded. False after saying why; the file on disk is then as it was.
bool SaveDocument(Session& session, const std::string& target);

// The file a command is about to read and replace, locked from the reading to the replacing, so
// that two commands editing one file take turns and both keep their edits. Nothing, after saying
// why, when another program keeps it locked too long.
std::optional<config::FileLock> LockForUpdate(const std::string& path);

// One file a command writes, with the option that names it.
struct Output {
    std::string option;
    std::string path;
};

// Checked before a command does anything: no output replaces the document it reads (`document`,
// when it reads one), and no two outputs name the same file. False after a usage error.
bool OutputsAreSafe(const std::string& command, const std::optional<std::string>& document,
                    const std::vector<Output>& outputs);

// Says on stderr why a file could not be written.
void ReportFileError(const config::FileError& error);

// What `--port` names: the simulated bench, a port by its number in the list, or a cable by its
// key.
struct PortChoice {
    bool simulated = false;  // "sim" or "sim:OPTIONS"
    std::uint16_t number = 1;
    std::optional<std::string> key;  // lpt:…, gpio:…, ftdi:…
};

// The --port value of `command` (program, probe, cable-test): one reading and one refusal for
// all of them. Nothing after a usage error.
std::optional<PortChoice> ParsePortOption(const std::string& text, const std::string& command);

// An unsigned number in decimal or 0x-hexadecimal.
std::optional<unsigned long> ParseAddress(const std::string& text);

}  // namespace vertanum::cli
