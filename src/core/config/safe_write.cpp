#include "config/safe_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "config/file_lock.hpp"

namespace vertanum::config {
namespace {

std::string Folder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path finally names, following symbolic links; the path itself when it does not
// exist yet.
std::string ResolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return path;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Fail(FileError* error, const std::string& what, int error_number) {
    if (error) error->message = what + ": " + DescribeErrno(error_number);
}

// A temporary file left behind by a write that never finished: ours by its name, and either its
// program is gone (and it is a minute old, so that a program of the same number on another
// machine sharing the folder is not taken for gone) or it is older than any write could take.
constexpr auto kAbandonedAfter = std::chrono::minutes(1);
constexpr auto kAbandonedWhateverItsProgram = std::chrono::hours(1);

bool IsAbandoned(const std::string& folder, const std::string& name) {
    const std::string prefix = kTemporaryPrefix;
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return false;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos) return false;
    const std::string pid_text = name.substr(prefix.size(), dash - prefix.size());
    if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos ||
        pid_text.size() > 9) {
        return false;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
    struct stat st {};
    if (::lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    const auto age = std::chrono::system_clock::now() - modified;
    if (age > kAbandonedWhateverItsProgram) return true;
    const bool gone = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    return gone && age > kAbandonedAfter;
}

void RemoveAbandonedTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsAbandoned(folder, entry->d_name)) abandoned.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const auto& name : abandoned) ::unlink((folder + "/" + name).c_str());
}

// Creates a new temporary file in `folder` with a short name of its own, so that a target whose
// name is as long as the system allows still has room beside it: a descriptor and the name, or
// -1. The umask gives a new file its permissions, as for any file the user creates.
int CreateTemporary(const std::string& folder, std::string& name) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tag;
        for (int i = 0; i < 8; ++i) tag += kLetters[random() % (sizeof kLetters - 1)];
        name = folder + "/" + kTemporaryPrefix + std::to_string(::getpid()) + "-" + tag + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file the old one's owner (before its mode: a change of owner clears the set-id
// bits) and permission bits. Only root may give a file away; anyone else keeps what the system
// allows and the file's permissions protect it still.
void TakeOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(fd, old.st_mode & 07777);
}

void SyncFolder(const std::string& folder) {
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Whether the file at `target` still holds what was read; false with the reason otherwise.
bool StillAsRead(const std::string& path, const std::string& target, const ExpectedTarget& expected,
                 FileError* error) {
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    bool same = exists == expected.content.has_value();
    if (same && exists) {
        same = static_cast<std::uint64_t>(st.st_size) == expected.content->size;
        if (same) {
            FileError ignored;
            auto bytes = ReadWholeFile(target, expected.content->size, &ignored);
            same = bytes && FingerprintOf(*bytes) == *expected.content;
        }
    }
    if (!same && error) {
        error->message =
            "Невозможно сохранить файл " + path + ": после открытия его изменила другая программа";
        error->changed_on_disk = true;
    }
    return same;
}

}  // namespace

std::optional<PendingFile> PendingFile::Begin(const std::string& path, FileError* error) {
    if (!CheckSaveTarget(path, error)) return std::nullopt;
    std::string target = ResolveTarget(path);
    const std::string folder = Folder(target);
    RemoveAbandonedTemporaries(folder);
    std::string temporary;
    const int fd = CreateTemporary(folder, temporary);
    if (fd < 0) {
        Fail(error, "Невозможно сохранить файл " + path, errno);
        return std::nullopt;
    }
    return PendingFile(path, std::move(target), std::move(temporary), fd);
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

PendingFile::~PendingFile() {
    Discard();
}

void PendingFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool PendingFile::Abandon(FileError* error, int error_number) {
    Discard();
    Fail(error, "Невозможно сохранить файл " + path_, error_number);
    return false;
}

bool PendingFile::Commit(const std::string& bytes, FileError* error, const WriteOptions& options) {
    if (temporary_.empty()) return Abandon(error, EBADF);
    if (!WriteAll(fd_, bytes.data(), bytes.size())) return Abandon(error, errno);
    // What is there now decides: the target may have appeared or changed while this was written.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) TakeOwnerAndMode(fd_, old);
    if (::fsync(fd_) != 0) return Abandon(error, errno);
    if (::close(std::exchange(fd_, -1)) != 0) return Abandon(error, errno);

    std::optional<FileLock> lock;
    if (options.unchanged_since_read) {
        lock = FileLock::Acquire(target_, kLockPatience, error);
        if (!lock || !StillAsRead(path_, target_, *options.unchanged_since_read, error)) {
            Discard();
            return false;
        }
    }
    // Checked again at the last moment: the file may have been write-protected meanwhile.
    if (!CheckSaveTarget(path_, error)) {
        Discard();
        return false;
    }
    const bool must_be_new =
        options.unchanged_since_read && !options.unchanged_since_read->content.has_value();
    if (!Land(must_be_new)) {
        if (!must_be_new || errno != EEXIST) return Abandon(error, errno);
        // Another program created the file after this one found none there.
        Discard();
        StillAsRead(path_, target_, *options.unchanged_since_read, error);
        return false;
    }
    temporary_.clear();
    SyncFolder(Folder(target_));
    return true;
}

bool PendingFile::Land(bool must_be_new) {
    if (must_be_new) {
        // A file that appears at the last moment is never replaced: the kernel checks and
        // renames in one step, where the file system can.
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                        RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) return false;
    }
    return ::rename(temporary_.c_str(), target_.c_str()) == 0;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error,
                         const WriteOptions& options) {
    auto pending = PendingFile::Begin(path, error);
    return pending && pending->Commit(bytes, error, options);
}

bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error) {
    auto bytes = ReadWholeFile(from, static_cast<std::size_t>(1) << 30, error);
    if (!bytes) return false;
    return WriteFileAtomically(to, *bytes, error);
}

bool PlaceCopyOf(const std::string& from, const std::string& to, FileError* error) {
    const std::string what = "Невозможно сохранить файл " + to;
    struct stat at_to {};
    // A link is replaced itself; whatever else is there must be a file that may be replaced.
    const bool link = ::lstat(to.c_str(), &at_to) == 0 && S_ISLNK(at_to.st_mode);
    if (!link && !CheckSaveTarget(to, error)) return false;
    const int in = OpenRegularFile(from, static_cast<std::size_t>(-1) >> 1, error);
    if (in < 0) return false;
    struct stat original {};
    if (::fstat(in, &original) != 0) {
        Fail(error, what, errno);
        ::close(in);
        return false;
    }
    const std::string folder = Folder(to);
    RemoveAbandonedTemporaries(folder);
    std::string temporary;
    const int out = CreateTemporary(folder, temporary);
    if (out < 0) {
        Fail(error, what, errno);
        ::close(in);
        return false;
    }
    auto abandon = [&](int e) {
        ::close(in);
        ::close(out);
        ::unlink(temporary.c_str());
        Fail(error, what, e);
        return false;
    };
    // Nobody else may read the copy before it has the original's permissions.
    if (::fchmod(out, 0600) != 0) return abandon(errno);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return abandon(errno);
    }
    TakeOwnerAndMode(out, original);
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    ::futimens(out, times);
    if (::fsync(out) != 0) return abandon(errno);
    ::close(in);
    if (::close(out) != 0) {
        ::unlink(temporary.c_str());
        Fail(error, what, errno);
        return false;
    }
    // rename replaces a link at `to` itself, never the file it leads to.
    if (::rename(temporary.c_str(), to.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        Fail(error, what, e);
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace vertanum::config
