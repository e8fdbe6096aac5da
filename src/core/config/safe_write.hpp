#pragma once

#include <optional>
#include <string>

#include "config/file_io.hpp"

namespace vertanum::config {

// What a replacing write expects to find at its target: the file as it was read (`content`), or
// no file at all (`content` empty). Anything else means another program has changed it.
struct ExpectedTarget {
    std::optional<FileFingerprint> content;
};

struct WriteOptions {
    // When set, the write is refused (FileError::changed_on_disk) unless the target still holds
    // what was read. The check and the replacement happen under the file's lock (FileLock).
    std::optional<ExpectedTarget> unchanged_since_read;
};

// A file being written the safe way: its bytes go to a temporary file beside the target, are
// flushed to the disk and then renamed over the target in one step, so the target is always
// either the old file or the whole new one. The new file takes the old one's permission bits and,
// where the system allows (always for root), its owner. A symbolic link at the target is
// followed, so the link stays. A target that CheckSaveTarget refuses is left alone, as is
// everything when a write fails (a full disk leaves no half file and no temporary one).
//
// Begin proves that the target can be written before anything else is done (a programming run
// refuses an unwritable trace before it starts); Commit writes. Dropped without a commit, the
// temporary file goes. Temporary files that a killed program left beside the target are cleared
// away when the next write begins.
class PendingFile {
  public:
    static std::optional<PendingFile> Begin(const std::string& path, FileError* error);
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    ~PendingFile();

    bool Commit(const std::string& bytes, FileError* error, const WriteOptions& options = {});

  private:
    PendingFile(std::string path, std::string target, std::string temporary, int fd)
        : path_(std::move(path)),
          target_(std::move(target)),
          temporary_(std::move(temporary)),
          fd_(fd) {}
    void Discard();
    // Renames the temporary file over the target; false with errno set when that failed.
    bool Land(bool must_be_new);
    bool Abandon(FileError* error, int error_number);

    std::string path_;       // as the caller named it, for messages
    std::string target_;     // the file the path finally names
    std::string temporary_;  // empty once committed or abandoned
    int fd_ = -1;
};

// Begin and Commit in one call.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error,
                         const WriteOptions& options = {});

// Copies a file over `to` atomically, as WriteFileAtomically writes.
bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error);

// Puts a copy of the file at `from` at `to`, as the file is: its bytes, permission bits, owner
// (where the system allows) and times. An older file at `to` is replaced only once the copy is
// whole. A symbolic link at `to` is replaced as a link: the file it leads to is never written.
// Anything else at `to` that CheckSaveTarget refuses (a folder, a write-protected file) stays.
bool PlaceCopyOf(const std::string& from, const std::string& to, FileError* error);

// The prefix of the temporary files the safe writes leave only while they run.
inline constexpr const char* kTemporaryPrefix = ".vertanum-";

}  // namespace vertanum::config
