#include "config/safe_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

std::string BaseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAllAt(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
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

void Fail(FileError* error, const std::string& what, const std::string& reason) {
    if (error) error->message = what + ": " + reason;
}

std::string SaveFailure(const std::string& path) {
    return "Невозможно сохранить файл " + path;
}

std::string BackupFailure(const std::string& path) {
    return "Невозможно создать backup файл " + path;
}

// --- Our temporary files and how they are told from a user's -------------------------------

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

// A check of a temporary file's identity that only its name carries: a user's file named like
// ours (copied, restored from an archive, made by hand) has another inode and does not match.
std::string IdentityCheck(const std::string& stem, dev_t device, ino_t inode) {
    std::string text = stem + ":" + std::to_string(device) + ":" + std::to_string(inode);
    std::uint64_t hash = FingerprintOf(text).hash;
    char buf[20];
    std::snprintf(buf, sizeof buf, "%012llx",
                  static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
    return buf;
}

std::string TemporaryName(const std::string& stem, dev_t device, ino_t inode) {
    return stem + "-" + IdentityCheck(stem, device, inode) + ".tmp";
}

std::string NewStem() {
    return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + RandomTag();
}

// A temporary file left behind by a write that never finished: ours by its name and identity,
// and either its program is gone (and it is a minute old, so that a program of the same number
// on another machine sharing the folder is not taken for gone) or it is older than any write
// could take.
constexpr auto kAbandonedAfter = std::chrono::minutes(1);
constexpr auto kAbandonedWhateverItsProgram = std::chrono::hours(1);

bool IsAbandoned(const std::string& folder, const std::string& name) {
    if (!IsOurTemporary(folder, name)) return false;
    const std::string prefix = kTemporaryPrefix;
    const std::size_t dash = name.find('-', prefix.size());
    const pid_t pid =
        static_cast<pid_t>(std::stol(name.substr(prefix.size(), dash - prefix.size())));
    struct stat st {};
    if (::lstat((folder + "/" + name).c_str(), &st) != 0) return false;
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

// A new, private temporary file in `folder`: a descriptor, or -1 with errno set. Where the file
// system allows it has no name yet (`name` empty), so a program killed while writing leaves
// nothing behind; elsewhere it is named at once. Its name is short, so that a target whose name
// is as long as the system allows still has room beside it.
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
            const std::string named = folder + "/" + TemporaryName(stem, st.st_dev, st.st_ino);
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

// Gives a temporary file without a name one beside `folder`'s other files; true when it has one
// (or had one already), false with errno set.
bool NameTemporary(int fd, const std::string& folder, std::string& name) {
    if (!name.empty()) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string named = folder + "/" + TemporaryName(NewStem(), st.st_dev, st.st_ino);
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

mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Gives the new file the old one's owner (before its mode: a change of owner clears the set-id
// bits). Only root may give a file away; anyone else keeps what the system allows and the file's
// permissions protect it still.
void TakeOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

void SyncFolder(const std::string& folder) {
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// --- Where a write may go --------------------------------------------------------------------

// A folder that others may write to but whose sticky bit keeps their files apart (/tmp): the
// kernel's link protection follows no link there that neither the user nor the folder's owner
// made, and opens no file of another user there for writing.
bool SharedStickyFolder(const struct stat& folder, mode_t writable_by) {
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & writable_by);
}

// The file `path` finally names: symbolic links at its end are followed as the kernel would let
// the user follow them, and a link that leads nowhere stays the target itself (it is replaced,
// not written through). False with the reason when a link or a file may not be written so.
bool ResolveTarget(const std::string& path, std::string& target, FileError* error) {
    target = path;
    const uid_t user = ::geteuid();
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return true;
        const std::string folder = Folder(target);
        struct stat at {};
        const bool folder_known = ::stat(folder.c_str(), &at) == 0;
        if (!S_ISLNK(st.st_mode)) {
            if (folder_known && S_ISREG(st.st_mode) && SharedStickyFolder(at, S_IWOTH | S_IWGRP) &&
                st.st_uid != user && st.st_uid != at.st_uid) {
                Fail(error, SaveFailure(path),
                     "это файл другого пользователя в общей папке; он не заменяется");
                return false;
            }
            return true;
        }
        if (folder_known && SharedStickyFolder(at, S_IWOTH) && st.st_uid != user &&
            st.st_uid != at.st_uid) {
            Fail(error, SaveFailure(path),
                 "это ссылка другого пользователя в общей папке; по ней не пишется");
            return false;
        }
        struct stat through {};
        if (::stat(target.c_str(), &through) != 0) return true;
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return true;
        link.resize(static_cast<std::size_t>(n));
        target = link.starts_with("/") ? link : folder + "/" + link;
    }
    Fail(error, SaveFailure(path), ELOOP);
    return false;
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
        error->message = SaveFailure(path) + ": после открытия его изменила другая программа";
        error->changed_on_disk = true;
    }
    return same;
}

// --- Putting files in place together ---------------------------------------------------------

// One named temporary file to be renamed over its destination.
struct Move {
    std::string from;
    std::string to;
    std::string message_path;  // the destination as the user named it
    bool must_be_new = false;
    std::string kept;  // an extra name of the file `to` held before, while the move may be undone
    bool existed = false;
    bool done = false;
};

// Renames several temporary files over their destinations, one after the other, so that either
// all land or, where the system allows, none: each old file keeps an extra name until the end,
// and a failed rename gives the old files back under their names.
class Landing {
  public:
    explicit Landing(std::vector<Move> moves) : moves_(std::move(moves)) {}
    Landing(const Landing&) = delete;
    Landing& operator=(const Landing&) = delete;
    ~Landing() {
        for (auto& m : moves_) {
            if (!m.done) ::unlink(m.from.c_str());
            if (!m.kept.empty()) ::unlink(m.kept.c_str());
        }
    }

    // False with errno set and `failed` the move that could not be made; those before it are
    // given back.
    bool Land(std::size_t& failed) {
        for (auto& m : moves_) {
            struct stat st {};
            m.existed = ::lstat(m.to.c_str(), &st) == 0;
            if (m.existed) {
                // An extra name (a hard link, of a link itself when `to` is one), so the old
                // file can come back. Where there are no hard links it cannot.
                const std::string kept =
                    Folder(m.to) + "/" + TemporaryName(NewStem(), st.st_dev, st.st_ino);
                if (::link(m.to.c_str(), kept.c_str()) == 0) m.kept = kept;
            }
        }
        for (std::size_t i = 0; i < moves_.size(); ++i) {
            if (!Rename(moves_[i])) {
                const int e = errno;
                failed = i;
                stuck_ = GiveBack();
                errno = e;
                return false;
            }
            moves_[i].done = true;
        }
        return true;
    }

    // Puts the old files back over those already moved. The destinations that keep the new
    // version because their old one cannot come back.
    std::vector<std::string> GiveBack() {
        std::vector<std::string> stuck;
        for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) {
            if (!it->done) continue;
            if (!it->kept.empty() && ::rename(it->kept.c_str(), it->to.c_str()) == 0) {
                it->kept.clear();
            } else if (!it->existed && ::unlink(it->to.c_str()) == 0) {
            } else {
                stuck.push_back(it->message_path);
            }
            it->done = false;
            it->from.clear();
        }
        return stuck;
    }

    // The destinations left with their new file after a failed Land.
    const std::vector<std::string>& Stuck() const { return stuck_; }

    void SyncFolders() const {
        for (const auto& m : moves_) SyncFolder(Folder(m.to));
    }

  private:
    static bool Rename(const Move& m) {
        if (m.must_be_new) {
            // A file that appears at the last moment is never replaced: the kernel checks and
            // renames in one step, where the file system can.
            if (::renameat2(AT_FDCWD, m.from.c_str(), AT_FDCWD, m.to.c_str(), RENAME_NOREPLACE) ==
                0) {
                return true;
            }
            if (errno != EINVAL && errno != ENOSYS) return false;
        }
        return ::rename(m.from.c_str(), m.to.c_str()) == 0;
    }

    std::vector<Move> moves_;
    std::vector<std::string> stuck_;
};

// The reason a backup may not be made at `backup` of the file at `target`, or nothing.
std::optional<std::string> BackupRefusal(const std::string& target, const std::string& backup) {
    if (BaseName(backup).size() > NAME_MAX) return DescribeErrno(ENAMETOOLONG);
    struct stat at {};
    if (::lstat(backup.c_str(), &at) != 0) return std::nullopt;
    struct stat file {};
    if (::stat(target.c_str(), &file) != 0) return std::nullopt;
    struct stat through {};
    const bool leads = ::stat(backup.c_str(), &through) == 0;
    if (leads && through.st_dev == file.st_dev && through.st_ino == file.st_ino) {
        return "это другое имя самого сохраняемого файла";
    }
    if (S_ISLNK(at.st_mode)) return std::nullopt;  // the link itself is replaced
    if (!S_ISREG(at.st_mode)) {
        return S_ISDIR(at.st_mode) ? DescribeErrno(EISDIR) : "это не обычный файл";
    }
    if ((at.st_mode & 0222) == 0 ||
        ::faccessat(AT_FDCWD, backup.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        return DescribeErrno(EACCES);
    }
    return std::nullopt;
}

// A whole copy of the file at `target` as it is (bytes, owner, permissions, times) as a named
// temporary file beside `backup`, ready to replace it. Nothing, with the reason, when it cannot
// be made.
std::optional<Move> StageBackup(const std::string& target, const std::string& backup,
                                FileError* error) {
    if (auto refusal = BackupRefusal(target, backup)) {
        Fail(error, BackupFailure(backup), *refusal);
        return std::nullopt;
    }
    const int in = OpenRegularFile(target, static_cast<std::size_t>(-1) >> 1, error);
    if (in < 0) return std::nullopt;
    struct stat original {};
    const std::string folder = Folder(backup);
    RemoveAbandonedTemporaries(folder);
    std::string temporary;
    const int out = ::fstat(in, &original) == 0 ? OpenTemporary(folder, temporary) : -1;
    auto abandon = [&](int e) -> std::optional<Move> {
        ::close(in);
        if (out >= 0) ::close(out);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        Fail(error, BackupFailure(backup), e);
        return std::nullopt;
    };
    if (out < 0) return abandon(errno);
    // The copy is as private as the file from before its first byte.
    TakeOwner(out, original);
    if (::fchmod(out, original.st_mode & 07777) != 0) return abandon(errno);
    std::vector<char> buffer(64 * 1024);
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buffer.data() + done,
                                       static_cast<std::size_t>(n - done), offset + done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return abandon(errno);
            }
            done += w;
        }
        offset += n;
    }
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    ::futimens(out, times);
    if (::fsync(out) != 0) return abandon(errno);
    if (!NameTemporary(out, folder, temporary)) return abandon(errno);
    ::close(in);
    if (::close(out) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        Fail(error, BackupFailure(backup), e);
        return std::nullopt;
    }
    Move move;
    move.from = temporary;
    move.to = backup;
    move.message_path = backup;
    return move;
}

}  // namespace

bool CheckBackupTarget(const std::string& file, const std::string& backup, FileError* error) {
    if (auto refusal = BackupRefusal(file, backup)) {
        Fail(error, BackupFailure(backup), *refusal);
        return false;
    }
    return true;
}

std::string OurTemporaryName(pid_t pid, const std::string& tag, dev_t device, ino_t inode) {
    return TemporaryName(std::string(kTemporaryPrefix) + std::to_string(pid) + "-" + tag, device,
                         inode);
}

bool IsOurTemporary(const std::string& folder, const std::string& name) {
    // .vertanum-PID-TAG-CHECK.tmp
    const std::string prefix = kTemporaryPrefix;
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return false;
    const std::size_t last_dash = name.rfind('-');
    if (last_dash == std::string::npos || last_dash <= prefix.size()) return false;
    const std::string stem = name.substr(0, last_dash);
    const std::string check = name.substr(last_dash + 1, name.size() - 4 - last_dash - 1);
    const std::size_t pid_end = name.find('-', prefix.size());
    const std::string pid_text = name.substr(prefix.size(), pid_end - prefix.size());
    if (pid_text.empty() || pid_text.size() > 9 ||
        pid_text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    struct stat st {};
    if (::lstat((folder + "/" + name).c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
    return check == IdentityCheck(stem, st.st_dev, st.st_ino);
}

std::optional<PendingFile> PendingFile::Begin(const std::string& path, FileError* error,
                                              const std::string& made_from) {
    if (!CheckSaveTarget(path, error)) return std::nullopt;
    PendingFile file;
    file.path_ = path;
    if (!ResolveTarget(path, file.target_, error)) return std::nullopt;
    if (!made_from.empty()) {
        struct stat document {};
        if (::stat(made_from.c_str(), &document) == 0) {
            file.privacy_ = static_cast<mode_t>(07700 | (document.st_mode & 0077));
        }
    }
    const std::string folder = Folder(file.target_);
    RemoveAbandonedTemporaries(folder);
    file.fd_ = OpenTemporary(folder, file.temporary_);
    if (file.fd_ < 0) {
        Fail(error, SaveFailure(path), errno);
        return std::nullopt;
    }
    return file;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      privacy_(other.privacy_),
      reserved_(other.reserved_),
      fd_(std::exchange(other.fd_, -1)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        privacy_ = other.privacy_;
        reserved_ = other.reserved_;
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
    Fail(error, SaveFailure(path_), error_number);
    return false;
}

bool PendingFile::Reserve(std::size_t bytes, FileError* error) {
    if (fd_ < 0) return Abandon(error, EBADF);
    if (bytes == 0) return true;
    const int e = ::posix_fallocate(fd_, 0, static_cast<off_t>(bytes));
    if (e != 0 && e != EOPNOTSUPP && e != EINVAL) return Abandon(error, e);
    reserved_ = bytes;
    return true;
}

bool PendingFile::Fill(const std::string& bytes, FileError* error) {
    if (fd_ < 0) return Abandon(error, EBADF);
    // What is there now decides: the target may have appeared or changed since Begin.
    struct stat old {};
    mode_t mode = 0666 & ~CurrentUmask();
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        TakeOwner(fd_, old);
        mode = old.st_mode & 07777;
    }
    // Before the first byte: the file is never readable by anyone the finished one is not.
    if (::fchmod(fd_, mode & privacy_) != 0) return Abandon(error, errno);
    if (!WriteAllAt(fd_, bytes.data(), bytes.size())) return Abandon(error, errno);
    if (reserved_ > bytes.size() && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) {
        return Abandon(error, errno);
    }
    if (::fsync(fd_) != 0) return Abandon(error, errno);
    if (!NameTemporary(fd_, Folder(target_), temporary_)) return Abandon(error, errno);
    if (::close(std::exchange(fd_, -1)) != 0) return Abandon(error, errno);
    return true;
}

bool PendingFile::Commit(const std::string& bytes, FileError* error, const WriteOptions& options) {
    if (!Fill(bytes, error)) return false;

    std::optional<FileLock> lock;
    if (options.unchanged_since_read) {
        lock = FileLock::Acquire(target_, kLockPatience, error);
        if (!lock || !StillAsRead(path_, target_, *options.unchanged_since_read, error)) {
            Discard();
            return false;
        }
    }
    // Checked again at the last moment: the file may have been write-protected meanwhile.
    std::string target;
    if (!CheckSaveTarget(path_, error) || !ResolveTarget(path_, target, error)) {
        Discard();
        return false;
    }
    struct stat now {};
    const bool exists = ::lstat(target_.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    if (exists && now.st_nlink > 1) return CommitInPlace(bytes, error, options);

    std::vector<Move> moves;
    const bool backup = exists && !options.keep_previous_as.empty();
    if (backup) {
        auto staged = StageBackup(target_, options.keep_previous_as, error);
        if (!staged) {
            Discard();
            return false;
        }
        moves.push_back(std::move(*staged));
    }
    Move own;
    own.from = std::exchange(temporary_, {});
    own.to = target_;
    own.message_path = path_;
    own.must_be_new =
        options.unchanged_since_read && !options.unchanged_since_read->content.has_value();
    moves.push_back(std::move(own));
    Landing landing(std::move(moves));
    std::size_t failed = 0;
    if (!landing.Land(failed)) {
        const int e = errno;
        if (options.unchanged_since_read && !options.unchanged_since_read->content && e == EEXIST) {
            // Another program created the file after this one found none there.
            StillAsRead(path_, target_, *options.unchanged_since_read, error);
            return false;
        }
        Fail(error,
             backup && failed == 0 ? BackupFailure(options.keep_previous_as) : SaveFailure(path_),
             e);
        return false;
    }
    landing.SyncFolders();
    return true;
}

bool PendingFile::CommitInPlace(const std::string& bytes, FileError* error,
                                const WriteOptions& options) {
    // The temporary file is not needed: the file's own inode takes the bytes, so every name of
    // it sees them.
    Discard();
    auto old = ReadWholeFile(target_, static_cast<std::size_t>(1) << 30, error);
    if (!old) return false;
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, SaveFailure(path_), errno);
        return false;
    }
    auto fail = [&](const std::string& what, int e) {
        ::close(fd);
        Fail(error, what, e);
        return false;
    };
    // The room for the new bytes is taken before the first of them is written, without changing
    // the file's length: a crash meanwhile leaves the file as it was.
    if (bytes.size() > old->size() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return fail(SaveFailure(path_), errno);
    }
    std::optional<Landing> landing;
    if (!options.keep_previous_as.empty()) {
        auto staged = StageBackup(target_, options.keep_previous_as, error);
        if (!staged) {
            ::close(fd);
            return false;
        }
        landing.emplace(std::vector<Move>{std::move(*staged)});
        std::size_t failed = 0;
        if (!landing->Land(failed)) return fail(BackupFailure(options.keep_previous_as), errno);
    }
    if (!WriteAllAt(fd, bytes.data(), bytes.size()) ||
        ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
        const int e = errno;
        // The old bytes go back where the new ones failed; they fit, as they did before. Nothing
        // more can be tried if that fails too: the save is reported failed either way.
        WriteAllAt(fd, old->data(), old->size());
        [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(old->size()));
        ::fsync(fd);
        if (landing) landing->GiveBack();
        return fail(SaveFailure(path_), e);
    }
    ::close(fd);
    if (landing) landing->SyncFolders();
    return true;
}

bool PendingFile::CommitAll(std::vector<PendingFile>& files, const std::vector<std::string>& bytes,
                            FileError* error) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].Fill(bytes[i], error)) {
            for (auto& f : files) f.Discard();
            return false;
        }
    }
    std::vector<Move> moves;
    for (auto& f : files) {
        std::string target;
        if (!CheckSaveTarget(f.path_, error) || !ResolveTarget(f.path_, target, error)) {
            for (auto& other : files) other.Discard();
            return false;
        }
        Move move;
        move.from = std::exchange(f.temporary_, {});
        move.to = f.target_;
        move.message_path = f.path_;
        moves.push_back(std::move(move));
    }
    std::vector<std::string> paths;
    for (const auto& m : moves) paths.push_back(m.message_path);
    Landing landing(std::move(moves));
    std::size_t failed = 0;
    if (!landing.Land(failed)) {
        const int e = errno;
        Fail(error, SaveFailure(paths[failed]), e);
        if (error && !landing.Stuck().empty()) {
            error->message += "; прежнюю версию не удалось вернуть, новая осталась в:";
            for (const auto& path : landing.Stuck()) error->message += " " + path;
        }
        return false;
    }
    landing.SyncFolders();
    return true;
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

}  // namespace vertanum::config
