#include "startup/single_instance.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vertanum::app {
namespace {

// The home folder the system knows for this user: $HOME may name another user's home (a program
// started through sudo keeps it).
std::string HomeFolder() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/') {
        return {};
    }
    return found->pw_dir;
}

// Makes `folder` (its parent must exist) private to this user, or finds it so already.
bool MakePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(folder);
}

}  // namespace

bool IsPrivateFolder(const std::string& folder) {
    struct stat st {};
    return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

std::string PrivateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && IsPrivateFolder(runtime)) return runtime;
    const std::string home = HomeFolder();
    struct stat st {};
    // The home itself must be this user's, or whoever owns it could swap the folders inside.
    if (home.empty() || ::stat(home.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return {};
    const std::string cache = home + "/.cache";
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (::lstat(cache.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0022) != 0) {
        return {};
    }
    const std::string folder = cache + "/vertanum";
    return MakePrivateFolder(folder) ? folder : std::string();
}

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

std::string SingleInstanceLock::DefaultPath() {
    const std::string folder = PrivateRuntimeFolder();
    return folder.empty() ? std::string() : folder + "/vertanum.lock";
}

bool SingleInstanceLock::Acquire(const std::string& path) {
    Release();
    // Without a lock file there is nothing to guard with; refusing to start would be worse.
    if (path.empty()) return true;
    // Never through a link, never on a pipe or a device: a name planted there creates nothing.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        // Somebody else's lock proves nothing about this user's copies.
        ::close(fd);
        return true;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held_elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !held_elsewhere;
    }
    fd_ = fd;
    return true;
}

void SingleInstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace vertanum::app
