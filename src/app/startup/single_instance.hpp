#pragma once

#include <string>

namespace vertanum::app {

// The folder of the files only this user's copies of the program share (the single-instance lock,
// the hand-over socket, the manual written out): $XDG_RUNTIME_DIR where it is set and private,
// else a folder the program makes for itself in the user's home (~/.cache/vertanum, 0700). A
// folder another user owns, that others may enter, or that is a link is never taken. Empty when
// there is none to be had.
std::string PrivateRuntimeFolder();

// Whether `folder` is a folder (not a link) of this user that no one else may enter.
bool IsPrivateFolder(const std::string& folder);

// One running copy at a time: an advisory lock (flock) on a file in the private runtime folder.
// The kernel releases it when the process ends, however it ends, so a crashed copy never blocks
// the next start.
class SingleInstanceLock {
  public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // PrivateRuntimeFolder() + "/vertanum.lock"; empty without that folder.
    static std::string DefaultPath();

    // True when this object now holds the lock; false when another copy of this user holds it.
    // A lock file that cannot be made, or one that is not this user's own regular file (a link,
    // another user's file), does not stop the program: it then runs unguarded, and is never
    // sent away by somebody else's lock.
    bool Acquire(const std::string& path = DefaultPath());
    bool Held() const { return fd_ >= 0; }
    void Release();

  private:
    int fd_ = -1;
};

}  // namespace vertanum::app
