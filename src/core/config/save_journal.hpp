#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/file_io.hpp"

namespace vertanum::config {

// A temporary file to be renamed over its destination, as absolute paths.
struct JournalMove {
    std::string from;
    std::string to;
};

// A file written in place (it has several names): where it is, which file it is, what it held
// and what it is to hold.
struct JournalInPlace {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    // When the file was made (nanoseconds), where the file system says: an inode number is given
    // again to a file made after this one went. 0 when unknown.
    std::uint64_t birth = 0;
    std::string old_bytes;
    std::string new_bytes;
};

// What a save of more than one step is about to do, written whole beside its target before the
// first step, so that a save killed half way is finished or undone by the next program of ours
// that opens or saves a file in that folder. The save counts as made once its target holds the
// new bytes: before that it is undone (temporary files removed, the old bytes put back into a
// file written in place), after it the rest is done (the previous version becomes the .BAK).
struct SaveJournal {
    using Move = JournalMove;
    using InPlace = JournalInPlace;
    // The first move of a save without `in_place` is the target's.
    std::vector<Move> moves;
    std::optional<InPlace> in_place;
};

// A journal written into a folder, removed again once the save is done.
class JournalFile {
  public:
    // Writes the journal whole (flushed, then given its name) into `folder`; nothing with errno
    // set when it cannot be written.
    static std::optional<JournalFile> Write(const std::string& folder, const SaveJournal& journal);

    JournalFile(JournalFile&& other) noexcept;
    JournalFile& operator=(JournalFile&& other) noexcept;
    JournalFile(const JournalFile&) = delete;
    // The journal stays when the object goes without Done: a save that ends half way (a failure
    // that could not be undone) is then finished or undone as a killed one is.
    ~JournalFile() = default;

    // The save is done: the journal goes.
    void Done();

  private:
    JournalFile(std::string folder, std::string path)
        : folder_(std::move(folder)), path_(std::move(path)) {}
    std::string folder_;
    std::string path_;
};

// When the file open at `fd` was made, in nanoseconds; 0 where the file system does not say.
std::uint64_t BirthOf(int fd);

// Finishes or undoes the saves that killed programs of ours left half done in `folder`: only
// journals of this user whose program is gone, each for the files it names and only while they
// are the files it was written for.
void RecoverInterruptedSaves(const std::string& folder);

// The same for the folder of the file at `path` and, when the path is a link, of the file it
// leads to: the folders where a save of that file keeps its journal.
void RecoverInterruptedSavesOf(const std::string& path);

}  // namespace vertanum::config
