#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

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
    // When set and a file is there to be replaced: where its previous version is kept (its
    // backup). The copy is made whole before anything is replaced; an older backup there is
    // replaced only together with the new file, and a failed write leaves both as they were. A
    // backup that cannot be made (a folder, a pipe or a write-protected file in its place, a link
    // to the file itself, a name too long) refuses the write: nothing changes.
    std::string keep_previous_as;
};

// A file being written the safe way: its bytes go to a temporary file beside the target, are
// flushed to the disk and then renamed over the target in one step, so the target is always
// either the old file or the whole new one.
//
// The temporary file is private from its creation and takes the permission bits and owner of the
// file it replaces (where the system allows: always for root) before any byte is written; a new
// file takes the umask's permissions. An output made from a document (`made_from`) is never
// readable by more users than the document: it holds the same codes.
//
// A symbolic link at the target is followed, so the link stays, but only where the kernel's link
// protection would let the user follow it: a link in a sticky, world-writable folder (/tmp) that
// someone else planted is refused with the reason, as is a file of another user there. A link
// that leads nowhere is replaced itself. A file with several names (hard links) is written in
// place, so that every name of it sees the edit: the space is reserved first, and a write that
// fails puts the old bytes back. A target that CheckSaveTarget refuses is left alone, as is
// everything when a write fails (a full disk leaves no half file and no temporary one).
//
// Begin proves that the target can be written before anything else is done (a programming run
// refuses an unwritable trace before it starts); Commit writes. Dropped without a commit, the
// temporary file goes. Where the file system allows, the temporary file has no name until it is
// whole; a named one carries a check of its own identity in its name, so a leftover of a killed
// program is recognised and cleared by the next write in its folder, while a user's file that
// only looks like one is never touched.
class PendingFile {
  public:
    static std::optional<PendingFile> Begin(const std::string& path, FileError* error,
                                            const std::string& made_from = {});
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    ~PendingFile();

    // Reserves room for `bytes` bytes on the disk now, so a write that would not fit is found
    // before the work that makes it. False with the reason when there is no room.
    bool Reserve(std::size_t bytes, FileError* error);

    bool Commit(const std::string& bytes, FileError* error, const WriteOptions& options = {});

    // Writes several files together: every one is written whole first, then they replace their
    // targets one after the other. When one cannot, those already replaced get their old files
    // back (the old versions are kept as extra names until all are in place; on a file system
    // without hard links a replaced file cannot be given back, and the message says which files
    // hold the new version). False with the reason; true when all are in place.
    static bool CommitAll(std::vector<PendingFile>& files, const std::vector<std::string>& bytes,
                          FileError* error);

    const std::string& Target() const { return target_; }

  private:
    PendingFile() = default;
    void Discard();
    bool Abandon(FileError* error, int error_number);
    // Gives the temporary file its final owner and permissions, then writes the bytes into it.
    bool Fill(const std::string& bytes, FileError* error);
    // Writes the bytes into the target itself, for a file with several names.
    bool CommitInPlace(const std::string& bytes, FileError* error, const WriteOptions& options);

    std::string path_;        // as the caller named it, for messages
    std::string target_;      // the file the path finally names
    std::string temporary_;   // the temporary file's name, once it has one
    mode_t privacy_ = 07777;  // the permission bits an output may have at most
    std::size_t reserved_ = 0;
    int fd_ = -1;
};

// Begin and Commit in one call.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error,
                         const WriteOptions& options = {});

// Copies a file over `to` atomically, as WriteFileAtomically writes.
bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error);

// Whether a backup of the file at `file` may be made at `backup` (see
// WriteOptions::keep_previous_as), found before the save begins; false with the reason.
bool CheckBackupTarget(const std::string& file, const std::string& backup, FileError* error);

// The prefix of the temporary files the safe writes leave only while they run.
inline constexpr const char* kTemporaryPrefix = ".vertanum-";

// The name a temporary file of ours made by the program `pid` carries, for the file of this
// identity (`tag`: letters and digits of our choosing).
std::string OurTemporaryName(pid_t pid, const std::string& tag, dev_t device, ino_t inode);

// Whether a file is a temporary file of ours that a killed program left behind: named by us and
// carrying the check of its own identity (folder, inode) that only we give it.
bool IsOurTemporary(const std::string& folder, const std::string& name);

}  // namespace vertanum::config
