#include "config/save_journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "config/file_lock.hpp"
#include "config/temporary_files.hpp"

namespace vertanum::config {
namespace {

constexpr const char* kHeader = "vertanum-journal 1\n";
// The old and the new bytes of the largest file written in place, and the rest.
constexpr std::size_t kLargestJournal = (std::size_t{1} << 31) + (std::size_t{1} << 20);

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

void SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// --- The journal's text: fields "KEY LENGTH\nVALUE\n", the last one a check of all before ----

void Field(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

std::string Serialize(const SaveJournal& journal) {
    std::string out = kHeader;
    Field(out, "host", HostName());
    Field(out, "pid", std::to_string(::getpid()));
    for (const auto& move : journal.moves) {
        Field(out, "from", move.from);
        Field(out, "to", move.to);
    }
    if (const auto& in_place = journal.in_place) {
        Field(out, "in-place", in_place->path);
        Field(out, "device", std::to_string(in_place->device));
        Field(out, "inode", std::to_string(in_place->inode));
        Field(out, "birth", std::to_string(in_place->birth));
        Field(out, "old", in_place->old_bytes);
        Field(out, "new", in_place->new_bytes);
    }
    Field(out, "end", std::to_string(FingerprintOf(out).hash));
    return out;
}

struct ReadJournal {
    SaveJournal journal;
    std::string host;
    pid_t pid = 0;
};

std::optional<unsigned long long> Number(const std::string& text) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The journal in `bytes`, or nothing when it is not whole (its program was killed writing it).
std::optional<ReadJournal> Parse(const std::string& bytes) {
    if (!bytes.starts_with(kHeader)) return std::nullopt;
    ReadJournal read;
    std::size_t pos = std::char_traits<char>::length(kHeader);
    std::optional<SaveJournal::InPlace> in_place;
    std::string from;
    while (pos < bytes.size()) {
        const std::size_t field_start = pos;
        const std::size_t space = bytes.find(' ', pos);
        const std::size_t line_end = bytes.find('\n', pos);
        if (space == std::string::npos || line_end == std::string::npos || space > line_end) {
            return std::nullopt;
        }
        const std::string key = bytes.substr(pos, space - pos);
        const auto length = Number(bytes.substr(space + 1, line_end - space - 1));
        if (!length || *length > bytes.size() - line_end - 1) return std::nullopt;
        const std::string value = bytes.substr(line_end + 1, *length);
        pos = line_end + 1 + *length;
        if (pos >= bytes.size() || bytes[pos] != '\n') return std::nullopt;
        ++pos;
        if (key == "end") {
            const bool whole =
                pos == bytes.size() &&
                value == std::to_string(FingerprintOf(bytes.substr(0, field_start)).hash);
            if (!whole) return std::nullopt;
            read.journal.in_place = std::move(in_place);
            return read;
        }
        if (key == "host") {
            read.host = value;
        } else if (key == "pid") {
            read.pid = static_cast<pid_t>(Number(value).value_or(0));
        } else if (key == "from") {
            from = value;
        } else if (key == "to") {
            read.journal.moves.push_back({from, value});
        } else if (key == "in-place") {
            in_place.emplace();
            in_place->path = value;
        } else if (in_place && key == "device") {
            in_place->device = static_cast<dev_t>(Number(value).value_or(0));
        } else if (in_place && key == "inode") {
            in_place->inode = static_cast<ino_t>(Number(value).value_or(0));
        } else if (in_place && key == "birth") {
            in_place->birth = Number(value).value_or(0);
        } else if (in_place && key == "old") {
            in_place->old_bytes = value;
        } else if (in_place && key == "new") {
            in_place->new_bytes = value;
        }
    }
    return std::nullopt;
}

// --- Finishing or undoing a save ---------------------------------------------------------------

// Whether `now` is what the in-place write leaves at some step: the old bytes, the new ones, or
// the new ones written over the start of the old ones. Anything else another program wrote.
bool LeftByTheWrite(const std::string& now, const std::string& old_bytes,
                    const std::string& new_bytes) {
    std::size_t written = 0;
    while (written < now.size() && written < new_bytes.size() &&
           now[written] == new_bytes[written]) {
        ++written;
    }
    if (written >= old_bytes.size()) return now.size() == written;
    return now.size() == old_bytes.size() &&
           now.compare(written, std::string::npos, old_bytes, written, std::string::npos) == 0;
}

// Puts the old bytes back into a file written in place that does not hold the new ones; true
// when the file holds the new bytes (the save was made), nothing when it cannot be looked at now.
std::optional<bool> SettleInPlace(const SaveJournal::InPlace& in_place) {
    // Not while another program of ours saves the file (it would be written over).
    FileError busy;
    const auto lock = FileLock::Acquire(in_place.path, std::chrono::milliseconds(0), &busy);
    if (!lock) return std::nullopt;
    const int fd = ::open(in_place.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool same_file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           st.st_dev == in_place.device && st.st_ino == in_place.inode &&
                           (in_place.birth == 0 || BirthOf(fd) == in_place.birth);
    const std::size_t longest = std::max(in_place.old_bytes.size(), in_place.new_bytes.size());
    std::string now;
    if (same_file && static_cast<std::size_t>(st.st_size) <= longest) {
        now.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < now.size()) {
            const ssize_t n =
                ::pread(fd, now.data() + done, now.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        now.resize(done);
    }
    bool made = false;
    if (same_file && now == in_place.new_bytes) {
        made = true;
    } else if (same_file && LeftByTheWrite(now, in_place.old_bytes, in_place.new_bytes)) {
        if (WriteAll(fd, in_place.old_bytes)) {
            [[maybe_unused]] const int ignored =
                ::ftruncate(fd, static_cast<off_t>(in_place.old_bytes.size()));
            ::fsync(fd);
        }
    }
    ::close(fd);
    return made;
}

// False when the journal must wait.
bool Settle(const SaveJournal& journal) {
    bool made = !journal.moves.empty() && ::access(journal.moves[0].from.c_str(), F_OK) != 0;
    if (journal.in_place) {
        const auto settled = SettleInPlace(*journal.in_place);
        if (!settled) return false;
        made = *settled;
    }
    for (const auto& move : journal.moves) {
        // Only a temporary file of ours is ever moved or removed, never a user's.
        if (!IsOurTemporary(Folder(move.from), BaseName(move.from))) continue;
        if (made) {
            ::rename(move.from.c_str(), move.to.c_str());
        } else {
            ::unlink(move.from.c_str());
        }
        SyncFolder(Folder(move.to));
    }
    return true;
}

bool ProgramGone(pid_t pid) {
    return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::uint64_t BirthOf(int fd) {
    struct statx facts {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &facts) != 0 ||
        (facts.stx_mask & STATX_BTIME) == 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(facts.stx_btime.tv_sec) * 1'000'000'000u +
           facts.stx_btime.tv_nsec;
}

std::optional<JournalFile> JournalFile::Write(const std::string& folder,
                                              const SaveJournal& journal) {
    std::string name;
    const int fd = OpenTemporary(folder, name);
    if (fd < 0) return std::nullopt;
    const std::string bytes = Serialize(journal);
    // Named only once it is whole and on the disk: a journal is never found half written.
    const bool written =
        WriteAll(fd, bytes) && ::fsync(fd) == 0 && NameTemporary(fd, folder, name, kJournalSuffix);
    const int e = errno;
    ::close(fd);
    if (!written) {
        if (!name.empty()) ::unlink(name.c_str());
        errno = e;
        return std::nullopt;
    }
    SyncFolder(folder);
    return JournalFile(folder, name);
}

JournalFile::JournalFile(JournalFile&& other) noexcept
    : folder_(std::move(other.folder_)), path_(std::exchange(other.path_, {})) {}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
    folder_ = std::move(other.folder_);
    path_ = std::exchange(other.path_, {});
    return *this;
}

void JournalFile::Done() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    SyncFolder(folder_);
    path_.clear();
}

void RecoverInterruptedSaves(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> journals;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsOurFile(folder, entry->d_name, kJournalSuffix)) journals.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const auto& name : journals) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        // Only this user's own journals are trusted.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            continue;
        }
        FileError ignored;
        const auto bytes = ReadWholeFile(path, kLargestJournal, &ignored);
        if (!bytes) continue;
        const auto read = Parse(*bytes);
        if (!read) {
            // Never whole, so nothing was touched: only the journal itself is left over.
            if (IsLeftBehind(folder, name)) ::unlink(path.c_str());
            continue;
        }
        const bool gone = read->host == HostName() && ProgramGone(read->pid);
        if (!gone && !IsLeftBehind(folder, name)) continue;  // its program may be at work still
        if (!Settle(read->journal)) continue;
        ::unlink(path.c_str());
        SyncFolder(folder);
    }
}

void RecoverInterruptedSavesOf(const std::string& path) {
    const std::string folder = Folder(path);
    RecoverInterruptedSaves(folder);
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) != nullptr && Folder(real) != folder) {
        RecoverInterruptedSaves(Folder(real));
    }
}

}  // namespace vertanum::config
