#include "config/safe_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

#include "config/file_lock.hpp"
#include "config/save_journal.hpp"
#include "text/shown_text.hpp"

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

std::string SaveFailure(const std::string& path) {
    return "Невозможно сохранить файл " + text::ShownPath(path);
}

std::string BackupFailure(const std::string& path) {
    return "Невозможно создать backup файл " + text::ShownPath(path);
}

// The largest file written in place whose old bytes are kept meanwhile.
constexpr std::size_t kLargestInPlace = std::size_t{1} << 30;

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

// Gives the new file the old one's owner and group (before its mode: a change of owner clears
// the set-id bits), each only where it is allowed. Only root may give a file away; anyone
// else keeps what the system allows, and the file's permissions protect it still.
void TakeOwner(int fd, const struct stat& old, bool owner_allowed, bool group_allowed) {
    const uid_t uid = owner_allowed ? old.st_uid : static_cast<uid_t>(-1);
    const gid_t gid = group_allowed ? old.st_gid : static_cast<gid_t>(-1);
    if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return;
    if (::fchown(fd, uid, gid) != 0 && gid != static_cast<gid_t>(-1)) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), gid);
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

// Whether the name `name` in the held `folder` may be written now: what is there passes the
// kernel's protections (ProtectionRefusal) and is nothing CheckSaveTarget refuses. False with the
// reason after `what`.
bool StillWritable(const WritePlace& place, const std::string& shown, FileError* error) {
    struct stat here {};
    struct stat entry {};
    if (::fstat(place.folder.Descriptor(), &here) == 0 &&
        ::fstatat(place.folder.Descriptor(), place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) ==
            0) {
        if (auto refusal = ProtectionRefusal(here, entry)) {
            Fail(error, SaveFailure(shown), *refusal, EACCES);
            return false;
        }
    }
    return CheckSaveTarget(place.Path(), error, shown);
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
    std::string real_to;  // the destination as any program finds it (for a journal)
    HeldFolder folder;    // the destination's folder, where it is not the target's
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
                    Folder(m.to) + "/" + OurFileName(NewStem(), st.st_dev, st.st_ino);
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

    const std::vector<Move>& Moves() const { return moves_; }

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

// The reason a backup may not be made at the place `backup` of the file at `target`, or nothing.
std::optional<std::string> BackupRefusal(const std::string& target, const WritePlace& backup) {
    if (backup.name.size() > NAME_MAX) return DescribeErrno(ENAMETOOLONG);
    struct stat at {};
    const std::string backup_path = backup.Path();
    if (::lstat(backup_path.c_str(), &at) != 0) return std::nullopt;
    struct stat file {};
    if (::stat(target.c_str(), &file) != 0) return std::nullopt;
    struct stat through {};
    const bool leads = ::stat(backup_path.c_str(), &through) == 0;
    if (leads && through.st_dev == file.st_dev && through.st_ino == file.st_ino) {
        return "это другое имя самого сохраняемого файла";
    }
    // Another user's name in a shared folder is theirs, backup or not.
    struct stat here {};
    if (::fstat(backup.folder.Descriptor(), &here) == 0) {
        if (auto refusal = ProtectionRefusal(here, at)) return refusal;
    }
    if (S_ISLNK(at.st_mode)) return std::nullopt;  // the link itself is replaced
    if (!S_ISREG(at.st_mode)) {
        return S_ISDIR(at.st_mode) ? DescribeErrno(EISDIR) : "это не обычный файл";
    }
    if ((at.st_mode & 0222) == 0 ||
        ::faccessat(AT_FDCWD, backup_path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        return DescribeErrno(EACCES);
    }
    return std::nullopt;
}

std::optional<WritePlace> BackupPlace(const std::string& backup, FileError* error) {
    // A backup that is a link is replaced as a link, never written through.
    return FindWritePlace(backup, LastLink::Replace, BackupFailure(backup), error);
}

// A whole copy of the file at `target` as it is (bytes, owner, permissions, times) as a named
// temporary file beside `backup`, ready to replace it. Nothing, with the reason, when it cannot
// be made.
std::optional<Move> StageBackup(const std::string& target, const std::string& backup,
                                FileError* error) {
    auto place = BackupPlace(backup, error);
    if (!place) return std::nullopt;
    if (auto refusal = BackupRefusal(target, *place)) {
        Fail(error, BackupFailure(backup), *refusal);
        return std::nullopt;
    }
    const int in = OpenRegularFile(target, static_cast<std::size_t>(-1) >> 1, error);
    if (in < 0) return std::nullopt;
    struct stat original {};
    const std::string folder = place->folder.Path();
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
    // The copy is the file itself as it was: as private from before its first byte.
    TakeOwner(out, original, true, true);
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
    move.to = place->Path();
    move.real_to = place->RealPath();
    move.message_path = backup;
    move.folder = std::move(place->folder);
    return move;
}

// The journal of a save whose moves (and write in place) are about to be made: the paths as any
// program finds them. Nothing when they cannot be told; the save then goes on without one.
std::optional<SaveJournal> JournalOf(const std::vector<Move>& moves) {
    SaveJournal journal;
    for (const Move& m : moves) {
        if (m.real_to.empty()) return std::nullopt;
        journal.moves.push_back({Folder(m.real_to) + "/" + BaseName(m.from), m.real_to});
    }
    return journal;
}

}  // namespace

bool CheckBackupTarget(const std::string& file, const std::string& backup, FileError* error) {
    auto place = BackupPlace(backup, error);
    if (!place) return false;
    if (auto refusal = BackupRefusal(file, *place)) {
        Fail(error, BackupFailure(backup), *refusal);
        return false;
    }
    return true;
}

std::optional<PendingFile> PendingFile::Begin(const std::string& path, FileError* error,
                                              const std::string& made_from) {
    PendingFile file;
    file.path_ = path;
    auto place = FindWritePlace(path, LastLink::Follow, SaveFailure(path), error);
    if (!place) return std::nullopt;
    file.place_ = std::move(*place);
    if (!StillWritable(file.place_, path, error)) return std::nullopt;
    if (!made_from.empty()) {
        struct stat document {};
        if (::stat(made_from.c_str(), &document) == 0) {
            file.source_ = Source{document.st_mode, document.st_uid, document.st_gid};
        }
    }
    const std::string folder = file.place_.folder.Path();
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
      place_(std::move(other.place_)),
      temporary_(std::exchange(other.temporary_, {})),
      source_(other.source_),
      reserved_(other.reserved_),
      fd_(std::exchange(other.fd_, -1)) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        place_ = std::move(other.place_);
        temporary_ = std::exchange(other.temporary_, {});
        source_ = other.source_;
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

mode_t PendingFile::PrivacyFor(gid_t group) const {
    if (!source_) return 07777;
    // The document's group may read the output only where the output is in that group too.
    const mode_t group_bits = group == source_->gid ? (source_->mode & 0070) : 0;
    return static_cast<mode_t>(07700 | group_bits | (source_->mode & 0007));
}

bool PendingFile::TargetStillWritable(FileError* error) const {
    return StillWritable(place_, path_, error);
}

bool PendingFile::Fill(const std::string& bytes, FileError* error) {
    if (fd_ < 0) return Abandon(error, EBADF);
    // What is there now decides, and only once it has passed the checks: the target may have
    // appeared or changed since Begin, and a name another user made meanwhile in a shared folder
    // is never given anything.
    if (!TargetStillWritable(error)) {
        Discard();
        return false;
    }
    struct stat old {};
    mode_t mode = 0666 & ~CurrentUmask();
    if (::fstatat(place_.folder.Descriptor(), place_.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        S_ISREG(old.st_mode)) {
        // An output holds the document's codes: it goes to no owner or group but the document's.
        TakeOwner(fd_, old, !source_ || old.st_uid == source_->uid,
                  !source_ || old.st_gid == source_->gid);
        mode = old.st_mode & 07777;
    }
    struct stat made {};
    if (::fstat(fd_, &made) != 0) return Abandon(error, errno);
    // Before the first byte: the file is never readable by anyone the finished one is not.
    if (::fchmod(fd_, mode & PrivacyFor(made.st_gid)) != 0) return Abandon(error, errno);
    if (!WriteAllAt(fd_, bytes.data(), bytes.size())) return Abandon(error, errno);
    if (reserved_ > bytes.size() && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) {
        return Abandon(error, errno);
    }
    if (::fsync(fd_) != 0) return Abandon(error, errno);
    if (!NameTemporary(fd_, place_.folder.Path(), temporary_)) return Abandon(error, errno);
    if (::close(std::exchange(fd_, -1)) != 0) return Abandon(error, errno);
    return true;
}

bool PendingFile::Commit(const std::string& bytes, FileError* error, const WriteOptions& options) {
    const std::string target = TargetPath();
    struct stat now {};
    // A file with several names takes the bytes into its own inode; nothing is written beside it.
    if (::lstat(target.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_nlink > 1) {
        Discard();
        return CommitInPlace(bytes, error, options);
    }
    if (!Fill(bytes, error)) return false;

    std::optional<FileLock> lock;
    if (options.unchanged_since_read) {
        lock = FileLock::Acquire(target, kLockPatience, error, path_);
        if (!lock || !StillAsRead(path_, target, *options.unchanged_since_read, error)) {
            Discard();
            return false;
        }
    }
    // Checked again at the last moment: the file may have been write-protected meanwhile.
    if (!TargetStillWritable(error)) {
        Discard();
        return false;
    }
    const bool exists = ::lstat(target.c_str(), &now) == 0 && S_ISREG(now.st_mode);
    if (exists && now.st_nlink > 1) {
        Discard();
        return CommitInPlace(bytes, error, options);
    }

    // The target first, then its backup: the older backup goes only once the new file is in
    // place, and a journal finishes or undoes the two should the program be killed between them.
    std::vector<Move> moves;
    Move own;
    own.from = std::exchange(temporary_, {});
    own.to = target;
    own.real_to = place_.RealPath();
    own.message_path = path_;
    own.must_be_new =
        options.unchanged_since_read && !options.unchanged_since_read->content.has_value();
    moves.push_back(std::move(own));
    const bool backup = exists && !options.keep_previous_as.empty();
    if (backup) {
        auto staged = StageBackup(target, options.keep_previous_as, error);
        if (!staged) {
            ::unlink(moves[0].from.c_str());
            return false;
        }
        moves.push_back(std::move(*staged));
    }
    std::optional<JournalFile> journal;
    if (backup) {
        if (auto planned = JournalOf(moves)) {
            journal = JournalFile::Write(place_.folder.Path(), *planned);
        }
    }
    Landing landing(std::move(moves));
    std::size_t failed = 0;
    if (!landing.Land(failed)) {
        const int e = errno;
        if (journal) journal->Done();
        if (options.unchanged_since_read && !options.unchanged_since_read->content && e == EEXIST) {
            // Another program created the file after this one found none there.
            StillAsRead(path_, target, *options.unchanged_since_read, error);
            return false;
        }
        Fail(error, failed == 1 ? BackupFailure(options.keep_previous_as) : SaveFailure(path_), e);
        return false;
    }
    landing.SyncFolders();
    if (journal) journal->Done();
    return true;
}

bool PendingFile::CommitInPlace(const std::string& bytes, FileError* error,
                                const WriteOptions& options) {
    const std::string target = TargetPath();
    if (!TargetStillWritable(error)) return false;
    // Held from the journal to its removal: no other program of ours finishes this save for it.
    std::optional<FileLock> lock = FileLock::Acquire(target, kLockPatience, error, path_);
    if (!lock) return false;
    if (options.unchanged_since_read &&
        !StillAsRead(path_, target, *options.unchanged_since_read, error)) {
        return false;
    }
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(error, SaveFailure(path_), errno);
        return false;
    }
    auto fail = [&](const std::string& what, const std::string& reason, int e) {
        ::close(fd);
        Fail(error, what, reason, e);
        return false;
    };
    // The file that was opened is the one checked: whatever the name holds by now.
    struct stat st {};
    struct stat here {};
    if (::fstat(fd, &st) != 0 || ::fstat(place_.folder.Descriptor(), &here) != 0) {
        return fail(SaveFailure(path_), DescribeErrno(errno), errno);
    }
    if (!S_ISREG(st.st_mode)) return fail(SaveFailure(path_), "это не обычный файл", 0);
    if (auto refusal = ProtectionRefusal(here, st))
        return fail(SaveFailure(path_), *refusal, EACCES);
    if (source_ && st.st_uid != source_->uid && st.st_uid != ::geteuid()) {
        return fail(SaveFailure(path_),
                    "это файл другого пользователя с несколькими именами; данные документа в "
                    "него не пишутся",
                    EACCES);
    }
    // An output holds the document's codes: every name of the file becomes as private first.
    const mode_t private_mode = st.st_mode & 07777 & PrivacyFor(st.st_gid);
    if (private_mode != (st.st_mode & 07777) && ::fchmod(fd, private_mode) != 0) {
        return fail(SaveFailure(path_), DescribeErrno(errno), errno);
    }
    if (static_cast<std::size_t>(st.st_size) > kLargestInPlace) {
        return fail(SaveFailure(path_), DescribeErrno(EFBIG), EFBIG);
    }
    std::string old(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    while (have < old.size()) {
        const ssize_t n =
            ::pread(fd, old.data() + have, old.size() - have, static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(SaveFailure(path_), DescribeErrno(errno), errno);
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    old.resize(have);
    // The room for the new bytes is taken before the first of them is written, without changing
    // the file's length: a failure meanwhile leaves the file as it was.
    if (bytes.size() > old.size() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return fail(SaveFailure(path_), DescribeErrno(errno), errno);
    }
    std::vector<Move> moves;
    if (!options.keep_previous_as.empty()) {
        auto staged = StageBackup(target, options.keep_previous_as, error);
        if (!staged) {
            ::close(fd);
            return false;
        }
        moves.push_back(std::move(*staged));
    }
    Landing landing(std::move(moves));
    // The old and the new bytes are on the disk beside the file before its first byte changes.
    std::optional<JournalFile> journal;
    auto planned = JournalOf(landing.Moves());
    const std::string real = place_.RealPath();
    if (planned && !real.empty()) {
        planned->in_place =
            SaveJournal::InPlace{real, st.st_dev, st.st_ino, BirthOf(fd), old, bytes};
        journal = JournalFile::Write(place_.folder.Path(), *planned);
    }
    if (!journal) {
        const int e = errno;
        return fail(SaveFailure(path_), DescribeErrno(e ? e : EIO), e);
    }
    auto put_back = [&] {
        WriteAllAt(fd, old.data(), old.size());
        [[maybe_unused]] const int ignored = ::ftruncate(fd, static_cast<off_t>(old.size()));
        ::fsync(fd);
    };
    if (!WriteAllAt(fd, bytes.data(), bytes.size()) ||
        ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
        const int e = errno;
        // The old bytes go back where the new ones failed; they fit, as they did before.
        put_back();
        journal->Done();
        return fail(SaveFailure(path_), DescribeErrno(e), e);
    }
    // The older backup goes only now that the file holds the new bytes.
    std::size_t failed = 0;
    if (!landing.Land(failed)) {
        const int e = errno;
        put_back();
        journal->Done();
        return fail(BackupFailure(options.keep_previous_as), DescribeErrno(e), e);
    }
    ::close(fd);
    landing.SyncFolders();
    journal->Done();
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
        if (!f.TargetStillWritable(error)) {
            for (auto& other : files) other.Discard();
            return false;
        }
        Move move;
        move.from = std::exchange(f.temporary_, {});
        move.to = f.TargetPath();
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
            for (const auto& path : landing.Stuck()) {
                error->message += " " + text::ShownPath(path);
            }
        }
        return false;
    }
    landing.SyncFolders();
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, FileError* error,
                         const WriteOptions& options) {
    auto pending = PendingFile::Begin(path, error, options.made_from);
    return pending && pending->Commit(bytes, error, options);
}

bool CopyFileAtomically(const std::string& from, const std::string& to, FileError* error) {
    auto bytes = ReadWholeFile(from, static_cast<std::size_t>(1) << 30, error);
    if (!bytes) return false;
    return WriteFileAtomically(to, *bytes, error);
}

}  // namespace vertanum::config
