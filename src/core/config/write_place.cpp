#include "config/write_place.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <utility>

namespace vertanum::config {
namespace {

// Reached through /proc where it is there (it is, on every Linux this program runs on).
bool ProcReachesDescriptors() {
    static const bool reaches = ::access("/proc/self/fd", X_OK) == 0;
    return reaches;
}

// The names of a path, in order ("." and empty names left in: the walk knows them).
std::deque<std::string> NamesOf(const std::string& path) {
    std::deque<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string Parent(const std::string& shown) {
    const auto slash = shown.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return shown.substr(0, slash);
}

std::string Child(const std::string& shown, const std::string& name) {
    return shown == "/" ? "/" + name : shown + "/" + name;
}

std::optional<std::string> LinkText(int folder, const std::string& name) {
    std::string text(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (n <= 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace

HeldFolder::HeldFolder(int fd, std::string shown) : fd_(fd) {
    path_ = ProcReachesDescriptors() ? "/proc/self/fd/" + std::to_string(fd) : std::move(shown);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string HeldFolder::RealPath() const {
    if (!ProcReachesDescriptors()) return path_;
    std::string real(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path_.c_str(), real.data(), real.size());
    if (n <= 0 || real[0] != '/') return {};
    real.resize(static_cast<std::size_t>(n));
    // A folder removed meanwhile has no path left.
    if (real.ends_with(" (deleted)")) return {};
    return real;
}

std::string WritePlace::RealPath() const {
    const std::string folder_path = folder.RealPath();
    if (folder_path.empty()) return {};
    return (folder_path == "/" ? "" : folder_path) + "/" + name;
}

bool SharedStickyFolder(const struct stat& folder, mode_t writable_by) {
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & writable_by);
}

std::optional<std::string> ProtectionRefusal(const struct stat& folder, const struct stat& entry) {
    const uid_t user = ::geteuid();
    const bool others = entry.st_uid != user && entry.st_uid != folder.st_uid;
    if (S_ISLNK(entry.st_mode) && others && SharedStickyFolder(folder, S_IWOTH)) {
        return "это ссылка другого пользователя в общей папке; по ней не пишется";
    }
    if (S_ISREG(entry.st_mode) && others && SharedStickyFolder(folder, S_IWOTH | S_IWGRP)) {
        return "это файл другого пользователя в общей папке; он не заменяется";
    }
    return std::nullopt;
}

std::optional<WritePlace> FindWritePlace(const std::string& path, LastLink last,
                                         const std::string& what, FileError* error) {
    // A name that ends in "/" (or is only folders) names a folder, never a file to write.
    if (path.empty()) {
        Fail(error, what, ENOENT);
        return std::nullopt;
    }
    std::deque<std::string> names = NamesOf(path);
    if (path.back() == '/' || names.empty()) {
        Fail(error, what, EISDIR);
        return std::nullopt;
    }
    const bool absolute = path.front() == '/';
    std::string shown = absolute ? "/" : ".";
    if (!absolute) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) != nullptr) shown = cwd;
    }
    HeldFolder folder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC), shown);
    if (!folder.Held()) {
        Fail(error, what, errno);
        return std::nullopt;
    }
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        const bool is_last = names.empty();
        if (name == "." || name == "..") {
            if (is_last) {
                Fail(error, what, EISDIR);
                return std::nullopt;
            }
            if (name == "..") {
                shown = Parent(shown);
                folder = HeldFolder(
                    ::openat(folder.Descriptor(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC), shown);
                if (!folder.Held()) {
                    Fail(error, what, errno);
                    return std::nullopt;
                }
            }
            continue;
        }
        struct stat entry {};
        if (::fstatat(folder.Descriptor(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && is_last) return WritePlace{std::move(folder), name};
            Fail(error, what, errno);
            return std::nullopt;
        }
        if (S_ISLNK(entry.st_mode) && !(is_last && last == LastLink::Replace)) {
            struct stat here {};
            if (::fstat(folder.Descriptor(), &here) != 0) {
                Fail(error, what, errno);
                return std::nullopt;
            }
            if (auto refusal = ProtectionRefusal(here, entry)) {
                Fail(error, what, *refusal, EACCES);
                return std::nullopt;
            }
            struct stat through {};
            if (is_last && ::fstatat(folder.Descriptor(), name.c_str(), &through, 0) != 0) {
                return WritePlace{std::move(folder), name};
            }
            const auto link = LinkText(folder.Descriptor(), name);
            if (!link || ++links > 40) {
                Fail(error, what, link ? ELOOP : ENOENT);
                return std::nullopt;
            }
            std::deque<std::string> through_names = NamesOf(*link);
            if (link->back() == '/' && is_last) {
                Fail(error, what, EISDIR);
                return std::nullopt;
            }
            names.insert(names.begin(), through_names.begin(), through_names.end());
            if (link->front() == '/') {
                shown = "/";
                folder = HeldFolder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), shown);
                if (!folder.Held()) {
                    Fail(error, what, errno);
                    return std::nullopt;
                }
            }
            if (names.empty()) {
                Fail(error, what, EISDIR);
                return std::nullopt;
            }
            continue;
        }
        if (is_last) return WritePlace{std::move(folder), name};
        if (!S_ISDIR(entry.st_mode)) {
            Fail(error, what, ENOTDIR);
            return std::nullopt;
        }
        shown = Child(shown, name);
        folder = HeldFolder(::openat(folder.Descriptor(), name.c_str(),
                                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                            shown);
        if (!folder.Held()) {
            Fail(error, what, errno);
            return std::nullopt;
        }
    }
    Fail(error, what, EISDIR);
    return std::nullopt;
}

}  // namespace vertanum::config
