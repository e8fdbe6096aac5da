#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "config/file_io.hpp"

namespace vertanum::config {

// How long a save waits for another program of ours that holds a file's lock: far longer than
// any of our saves or edits takes, far shorter than a user's patience.
inline constexpr std::chrono::milliseconds kLockPatience{10000};

// The advisory lock (flock, exclusive) of a file, held while the object lives. Every program of
// ours that reads a file in order to replace it holds it from the read to the replacement, so
// two of them take turns instead of losing one's edits.
//
// Saves replace a file by renaming a new one over it, so a lock taken on the old file is checked
// against the file the name holds once it is granted, and taken afresh when the name has moved
// on. A lock that this program already holds is shared by every FileLock of it on the file.
class FileLock {
  public:
    // Locks the file at `path`, waiting up to `patience` for another holder. A file that does not
    // exist or cannot be opened has nothing to lock: the lock is then empty, and the caller goes
    // on. Nothing, with the reason (naming the file as `shown`, else as `path`), when another
    // holder keeps it longer.
    static std::optional<FileLock> Acquire(const std::string& path,
                                           std::chrono::milliseconds patience, FileError* error,
                                           const std::string& shown = {});

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    ~FileLock();

    // Whether a file is locked (false for a file that did not exist).
    bool Holds() const { return held_; }

  private:
    FileLock() = default;
    void Release();
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool held_ = false;
};

}  // namespace vertanum::config
