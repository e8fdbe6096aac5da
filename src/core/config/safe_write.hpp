#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "config/file_io.hpp"
#include "config/temporary_files.hpp"
#include "config/write_place.hpp"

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
    // to the file itself, another user's file in a shared folder, a name too long) refuses the
    // write: nothing changes.
    std::string keep_previous_as;
    // The document the bytes were made from, when they are not the document's own file: the
    // new file is never readable by more users than the document (see PendingFile).
    std::string made_from;
};

// A file being written the safe way: its bytes go to a temporary file beside the target, are
// flushed to the disk and then renamed over the target in one step, so the target is always
// either the old file or the whole new one.
//
// Another local user is an adversary. Every check on the target comes before anything is created
// or handed over: the path is walked one folder at a time and each folder held, so that nothing
// swapped in after the checks is used; a symbolic link anywhere in the path is followed only
// where the kernel's link protection would let the user follow it (a link someone else left in
// a sticky, world-writable folder such as /tmp is refused with the reason, at any place in the
// path), and a file of another user there is not replaced. A link at the end that leads nowhere
// is replaced itself.
//
// The temporary file is private (0600, the user's) from its creation. Only once the target has
// passed the checks does it take the permission bits of the file it replaces (a new file takes
// the umask's) and, where the system allows (always for root), its owner and group; an output
// made from a document (`made_from`) takes them only where they are the document's, and is
// never readable by more users than the document: it holds the same codes.
//
// A file with several names (hard links) is written in place, so that every name of it sees the
// edit: the space is reserved first, and the old and the new bytes are kept in a journal beside
// it before the first byte is written, so that a write that fails puts the old bytes back and
// one that is killed is undone by the next program of ours that opens or saves a file in that
// folder (see SaveJournal). An output written in place is made as private as the document.
//
// Begin proves that the target can be written before anything else is done (a programming run
// refuses an unwritable trace before it starts); Commit writes. Dropped without a commit, the
// temporary file goes. Where the file system allows, the temporary file has no name until it is
// whole; a named one carries a check of its own identity in its name, so that a leftover of a
// killed program is recognised and cleared by the next write in its folder, while a user's file
// that only looks like one is never touched.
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

    // The path as the caller named it.
    const std::string& Target() const { return path_; }

  private:
    // The permission bits, owner and group of the document an output is made from.
    struct Source {
        mode_t mode = 0;
        uid_t uid = 0;
        gid_t gid = 0;
    };

    PendingFile() = default;
    void Discard();
    bool Abandon(FileError* error, int error_number);
    // Gives the temporary file its final owner and permissions, then writes the bytes into it.
    bool Fill(const std::string& bytes, FileError* error);
    // Writes the bytes into the target itself, for a file with several names.
    bool CommitInPlace(const std::string& bytes, FileError* error, const WriteOptions& options);
    // The target as it is now, checked again within its held folder; false with the reason.
    bool TargetStillWritable(FileError* error) const;
    // The permission bits a file of group `group` made from the source may have at most.
    mode_t PrivacyFor(gid_t group) const;
    std::string TargetPath() const { return place_.Path(); }

    std::string path_;       // as the caller named it, for messages
    WritePlace place_;       // where the path finally leads
    std::string temporary_;  // the temporary file's name, once it has one
    std::optional<Source> source_;
    std::size_t reserved_ = 0;
    int fd_ = -1;
};

// Begin and Commit in one call.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error,
                         const WriteOptions& options = {});

// Copies a file over `to` atomically, as WriteFileAtomically writes.
bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error);

// Whether a backup of the file at `file` may be made at `backup` (see
// WriteOptions::keep_previous_as), found before the save begins; false with the reason. Another
// user's file or link in a shared folder is refused there as an output refuses it.
bool CheckBackupTarget(const std::string& file, const std::string& backup, FileError* error);

}  // namespace vertanum::config
