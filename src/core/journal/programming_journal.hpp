#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.hpp"

namespace vertanum::journal {

// Which entries a reader wants: from a moment on, before a moment, of one model (its class
// name); each unset means any.
struct JournalFilter {
    std::optional<std::int64_t> since_ms;
    std::optional<std::int64_t> before_ms;
    std::optional<std::string> model_class;
};

// The user's journal of programming runs: an SQLite database in WAL mode, so that the window
// and several command-line runs add to it at once, each waiting its turn for a bounded time.
// The folder (0700) and the file (0600) are private from their creation; a folder or file that
// another user owns, or that others may write, is refused. Nothing is kept open between calls.
class ProgrammingJournal {
  public:
    // How long an entry waits at most for other writers before it gives up.
    static constexpr std::chrono::milliseconds kDefaultWait{2000};

    explicit ProgrammingJournal(std::string path, std::chrono::milliseconds wait = kDefaultWait);

    // $XDG_DATA_HOME/vertanum/journal.sqlite3, or ~/.local/share/… without it.
    static std::string DefaultPath();

    const std::string& Path() const { return path_; }

    // Adds one entry. False with the reason in Russian ("журнал занят другой программой") when
    // it could not be kept; nothing else is changed then.
    bool Add(const JournalEntry& entry, std::string* error);

    // The entries that pass the filter, oldest first. A journal not yet made has none. Nothing,
    // with the reason, when it cannot be read.
    std::optional<std::vector<JournalEntry>> Read(const JournalFilter& filter,
                                                  std::string* error) const;

  private:
    std::string path_;
    std::chrono::milliseconds wait_;
};

// Keeps a run that ended in the user's journal (ProgrammingJournal::DefaultPath), `document_path`
// being the file its images came from (empty for a document never saved). False with the reason
// when it could not; the run is not to be held or changed for that.
bool KeepRun(const hardware::RunRecord& record, const std::string& document_path,
             std::string* error);

}  // namespace vertanum::journal
