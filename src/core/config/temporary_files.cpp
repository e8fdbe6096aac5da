#include "config/temporary_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <vector>

#include "config/file_io.hpp"
#include "config/save_journal.hpp"

namespace vertanum::config {
namespace {

std::string RandomTag() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[16];
    if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
        static std::mt19937_64 fallback{std::random_device{}()};
        for (auto& byte : raw) byte = static_cast<unsigned char>(fallback());
    }
    std::string tag;
    for (unsigned char byte : raw) tag += kLetters[byte % (sizeof kLetters - 1)];
    return tag;
}

// The check of a file's identity that only its name carries.
std::string IdentityCheck(const std::string& stem, dev_t device, ino_t inode) {
    const std::string text = stem + ":" + std::to_string(device) + ":" + std::to_string(inode);
    const std::uint64_t hash = FingerprintOf(text).hash;
    char buf[20];
    std::snprintf(buf, sizeof buf, "%012llx",
                  static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
    return buf;
}

// The program number in a name that starts with our prefix, or 0.
pid_t ProgramOf(const std::string& name) {
    const std::string prefix = kTemporaryPrefix;
    if (!name.starts_with(prefix)) return 0;
    const std::size_t end = name.find('-', prefix.size());
    if (end == std::string::npos) return 0;
    const std::string digits = name.substr(prefix.size(), end - prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(digits));
}

// Where the file system gives no unnamed files, a temporary file is made under a name of its own
// first (".vertanum-PID-TAG.new") and renamed at once; a program killed in between leaves it
// empty. Ours only when it is empty and this user's: nothing of anyone's is lost with it.
bool IsOurEmptyNewFile(const std::string& folder, const std::string& name) {
    constexpr std::size_t kTagLength = 16;
    const std::string prefix = kTemporaryPrefix;
    if (!name.ends_with(".new") || ProgramOf(name) == 0) return false;
    const std::size_t dash = name.find('-', prefix.size());
    const std::string tag = name.substr(dash + 1, name.size() - 4 - dash - 1);
    if (tag.size() != kTagLength ||
        tag.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos) {
        return false;
    }
    struct stat st {};
    if (::lstat((folder + "/" + name).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size == 0 && st.st_uid == ::geteuid();
}

constexpr auto kAbandonedAfter = std::chrono::minutes(1);
constexpr auto kAbandonedWhateverItsProgram = std::chrono::hours(1);

}  // namespace

std::string NewStem() {
    return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + RandomTag();
}

std::string OurFileName(const std::string& stem, dev_t device, ino_t inode, const char* suffix) {
    return stem + "-" + IdentityCheck(stem, device, inode) + suffix;
}

std::string OurTemporaryName(pid_t pid, const std::string& tag, dev_t device, ino_t inode) {
    return OurFileName(std::string(kTemporaryPrefix) + std::to_string(pid) + "-" + tag, device,
                       inode);
}

bool IsOurFile(const std::string& folder, const std::string& name, const char* suffix) {
    // .vertanum-PID-TAG-CHECK.SUFFIX
    const std::string prefix = kTemporaryPrefix;
    if (ProgramOf(name) == 0 || !name.ends_with(suffix)) return false;
    const std::size_t last_dash = name.rfind('-');
    if (last_dash == std::string::npos || last_dash <= prefix.size()) return false;
    const std::size_t suffix_length = std::char_traits<char>::length(suffix);
    if (last_dash + 1 + suffix_length > name.size()) return false;
    const std::string stem = name.substr(0, last_dash);
    const std::string check =
        name.substr(last_dash + 1, name.size() - suffix_length - last_dash - 1);
    struct stat st {};
    if (::lstat((folder + "/" + name).c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
    return check == IdentityCheck(stem, st.st_dev, st.st_ino);
}

bool IsLeftBehind(const std::string& folder, const std::string& name) {
    const pid_t pid = ProgramOf(name);
    struct stat st {};
    if (pid == 0 || ::lstat((folder + "/" + name).c_str(), &st) != 0) return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    const auto age = std::chrono::system_clock::now() - modified;
    if (age > kAbandonedWhateverItsProgram) return true;
    const bool gone = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    return gone && age > kAbandonedAfter;
}

int OpenTemporary(const std::string& folder, std::string& name) {
    name.clear();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string stem = NewStem();
        // Made under a name of its own first, then given the name that carries its identity.
        const std::string made = folder + "/" + stem + ".new";
        fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            const std::string named = folder + "/" + OurFileName(stem, st.st_dev, st.st_ino);
            if (::rename(made.c_str(), named.c_str()) == 0) {
                name = named;
                return fd;
            }
        }
        const int e = errno;
        ::close(fd);
        ::unlink(made.c_str());
        errno = e;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

bool NameTemporary(int fd, const std::string& folder, std::string& name, const char* suffix) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!name.empty()) {
        if (name.ends_with(suffix)) return true;
        // Named at its making as a temporary file; its suffix says what it is now.
        const std::size_t slash = name.rfind('/');
        const std::string base = name.substr(slash + 1);
        const std::string stem = base.substr(0, base.rfind('-'));
        const std::string renamed = folder + "/" + OurFileName(stem, st.st_dev, st.st_ino, suffix);
        if (::rename(name.c_str(), renamed.c_str()) != 0) return false;
        name = renamed;
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string named =
            folder + "/" + OurFileName(NewStem(), st.st_dev, st.st_ino, suffix);
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno != EEXIST) {
            linked = ::linkat(fd, "", AT_FDCWD, named.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            name = named;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

void RemoveAbandonedTemporaries(const std::string& folder) {
    // The journals first: the temporary files a half-done save names are what finishes it.
    RecoverInterruptedSaves(folder);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const bool ours = IsOurTemporary(folder, name) || IsOurEmptyNewFile(folder, name);
        if (ours && IsLeftBehind(folder, name)) abandoned.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : abandoned) ::unlink((folder + "/" + name).c_str());
}

}  // namespace vertanum::config
