#pragma once

#include <sys/types.h>

#include <string>

namespace vertanum::config {

// The files a safe write makes beside its target while it runs: temporary files (".tmp") and the
// journal of a save that has more than one step (".journal"). Each is named
// ".vertanum-PID-TAG-CHECK.SUFFIX", where CHECK is a check of the file's own identity (folder and
// inode) that only we give it: a user's file that only looks like one of ours (copied, restored
// from an archive, made by hand) does not match, and is never touched.

// The prefix of every file the safe writes leave only while they run.
inline constexpr const char* kTemporaryPrefix = ".vertanum-";
inline constexpr const char* kTemporarySuffix = ".tmp";
inline constexpr const char* kJournalSuffix = ".journal";

// A stem of our own: the prefix, this program's number and a random tag.
std::string NewStem();

// The name a file of ours with this stem and identity carries.
std::string OurFileName(const std::string& stem, dev_t device, ino_t inode,
                        const char* suffix = kTemporarySuffix);

// The name a temporary file of ours made by the program `pid` carries, for the file of this
// identity (`tag`: letters and digits of our choosing).
std::string OurTemporaryName(pid_t pid, const std::string& tag, dev_t device, ino_t inode);

// Whether the file `name` in `folder` is one of ours with this suffix: named by us and carrying
// the check of its own identity.
bool IsOurFile(const std::string& folder, const std::string& name,
               const char* suffix = kTemporarySuffix);
inline bool IsOurTemporary(const std::string& folder, const std::string& name) {
    return IsOurFile(folder, name, kTemporarySuffix);
}

// Whether a file of ours was left behind by a program that is gone: its program (the number in
// its name) no longer runs and the file is a minute old (so that a program of the same number on
// another machine sharing the folder is not taken for gone), or it is older than any write could
// take.
bool IsLeftBehind(const std::string& folder, const std::string& name);

// A new, private (0600) temporary file in `folder`: a descriptor, or -1 with errno set. Where
// the file system allows it has no name yet (`name` empty), so that a program killed while
// writing leaves nothing behind; elsewhere it is named at once. Its name is short, so that a
// target whose name is as long as the system allows still has room beside it.
int OpenTemporary(const std::string& folder, std::string& name);

// Gives a temporary file without a name one in `folder`, with the suffix; true when it has one
// (or had one already), false with errno set.
bool NameTemporary(int fd, const std::string& folder, std::string& name,
                   const char* suffix = kTemporarySuffix);

// Clears what killed programs of ours left in `folder`: first the saves they left half done are
// finished or undone (SaveJournal), then their temporary files go.
void RemoveAbandonedTemporaries(const std::string& folder);

}  // namespace vertanum::config
