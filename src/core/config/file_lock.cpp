#include "config/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "text/shown_text.hpp"

namespace vertanum::config {
namespace {

// The files this program has locked: the descriptor that holds each lock and how many FileLocks
// share it. A second flock on another descriptor of the same file would wait for the first for
// ever.
struct HeldLock {
    int fd = -1;
    int users = 0;
};
std::mutex held_mutex;
std::map<std::pair<dev_t, ino_t>, HeldLock>& HeldLocks() {
    static std::map<std::pair<dev_t, ino_t>, HeldLock> held;
    return held;
}

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::string& path,
                                          std::chrono::milliseconds patience, FileError* error,
                                          const std::string& shown) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        FileLock lock;
        // Without waiting on a pipe, and only for a regular file: nothing else is ever replaced.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return lock;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return lock;
        }
        const auto key = std::make_pair(st.st_dev, st.st_ino);
        {
            std::lock_guard guard(held_mutex);
            auto it = HeldLocks().find(key);
            if (it != HeldLocks().end()) {
                ++it->second.users;
                ::close(fd);
                lock.device_ = st.st_dev;
                lock.inode_ = st.st_ino;
                lock.held_ = true;
                return lock;
            }
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                const int e = errno;
                ::close(fd);
                if (e != EWOULDBLOCK) return FileLock{};  // a file system without locks
                if (error) {
                    error->message = "Файл " + text::ShownPath(shown.empty() ? path : shown) +
                                     " занят другой программой, которая его сохраняет; "
                                     "повторите позже";
                }
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The lock is on the file that was opened; the name may hold a newer one by now.
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            std::lock_guard guard(held_mutex);
            HeldLocks()[key] = HeldLock{fd, 1};
            lock.device_ = st.st_dev;
            lock.inode_ = st.st_ino;
            lock.held_ = true;
            return lock;
        }
        ::close(fd);
    }
}

FileLock::FileLock(FileLock&& other) noexcept
    : device_(other.device_), inode_(other.inode_), held_(std::exchange(other.held_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        device_ = other.device_;
        inode_ = other.inode_;
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

FileLock::~FileLock() {
    Release();
}

void FileLock::Release() {
    if (!std::exchange(held_, false)) return;
    std::lock_guard guard(held_mutex);
    auto it = HeldLocks().find({device_, inode_});
    if (it == HeldLocks().end() || --it->second.users > 0) return;
    // Closing the descriptor lets go of the lock.
    ::close(it->second.fd);
    HeldLocks().erase(it);
}

}  // namespace vertanum::config
