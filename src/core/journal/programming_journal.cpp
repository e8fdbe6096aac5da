#include "journal/programming_journal.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include "config/file_io.hpp"

namespace vertanum::journal {
namespace {

constexpr const char* kFileName = "journal.sqlite3";

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS runs ("
    " id INTEGER PRIMARY KEY,"
    " started_ms INTEGER NOT NULL,"
    " started_utc TEXT NOT NULL,"
    " started_local TEXT NOT NULL,"
    " duration_ms INTEGER NOT NULL,"
    " user TEXT NOT NULL,"
    " host TEXT NOT NULL,"
    " program_version TEXT NOT NULL,"
    " model_class TEXT NOT NULL,"
    " model_name TEXT NOT NULL,"
    " model_caption TEXT NOT NULL,"
    " document_path TEXT NOT NULL,"
    " flash_sha256 TEXT NOT NULL,"
    " eeprom_sha256 TEXT NOT NULL,"
    " port INTEGER NOT NULL,"
    " cable_key TEXT NOT NULL,"
    " simulated INTEGER NOT NULL,"
    " signature TEXT NOT NULL,"
    " sck_phase_us REAL NOT NULL,"
    " result TEXT NOT NULL,"
    " message TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS runs_by_time ON runs (started_ms);";

constexpr const char* kColumns =
    "id, started_ms, started_utc, started_local, duration_ms, user, host, program_version, "
    "model_class, model_name, model_caption, document_path, flash_sha256, eeprom_sha256, port, "
    "cable_key, simulated, signature, sck_phase_us, result, message";

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return {};
}

// Every missing folder of the path, made private; what is there already is left as it is.
void MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1); at != std::string::npos;
         at = folder.find('/', at + 1)) {
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    }
    ::mkdir(folder.c_str(), 0700);
}

// The journal's folder, made where it is missing: a folder of this user that nobody else may
// write, so that nobody else can put or swap a file in it. -1 with the reason otherwise.
int OpenPrivateFolder(const std::string& folder, bool create, std::string* error) {
    if (create) MakeFolders(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        *error =
            "папка " + folder + ": " +
            (e == ENOTDIR || e == ELOOP ? std::string("это не папка") : config::DescribeErrno(e));
        return -1;
    }
    struct stat about {};
    std::string refusal;
    if (::fstat(fd, &about) != 0) {
        refusal = config::DescribeErrno(errno);
    } else if (about.st_uid != ::geteuid()) {
        refusal = "папка принадлежит другому пользователю";
    } else if ((about.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        refusal = "в папку могут писать другие пользователи";
    }
    if (!refusal.empty()) {
        ::close(fd);
        *error = "папка " + folder + ": " + refusal;
        return -1;
    }
    return fd;
}

// The journal file, made private (0600) as it is created, before SQLite opens it: SQLite gives
// its -wal and -shm files the same permissions. False with the reason.
bool PreparePrivateFile(const std::string& path, std::string* error) {
    const int folder = OpenPrivateFolder(Folder(path), true, error);
    if (folder < 0) return false;
    const int fd = ::openat(folder, BaseName(path).c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const int open_error = errno;
    ::close(folder);
    if (fd < 0) {
        *error = config::DescribeErrno(open_error);
        return false;
    }
    struct stat about {};
    std::string refusal;
    if (::fstat(fd, &about) != 0) {
        refusal = config::DescribeErrno(errno);
    } else if (!S_ISREG(about.st_mode)) {
        refusal = "это не обычный файл";
    } else if (about.st_uid != ::geteuid()) {
        refusal = "файл принадлежит другому пользователю";
    } else if ((about.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        refusal = config::DescribeErrno(errno);
    }
    ::close(fd);
    if (!refusal.empty()) *error = refusal;
    return refusal.empty();
}

std::string SqliteReason(int code) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "журнал занят другой программой";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "нет прав на запись в журнал";
        case SQLITE_CANTOPEN:
            return "файл журнала не открывается";
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return "файл журнала поврежден или не является журналом";
        case SQLITE_FULL:
            return config::DescribeErrno(ENOSPC);
        case SQLITE_IOERR:
            return "ошибка ввода-вывода";
        default:
            return "ошибка SQLite " + std::to_string(code);
    }
}

// Waits for other writers until a deadline for the whole call, not for each statement.
struct Deadline {
    std::chrono::steady_clock::time_point at;
};

int WaitWhileBusy(void* data, int) {
    const auto* deadline = static_cast<const Deadline*>(data);
    if (std::chrono::steady_clock::now() >= deadline->at) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 1;
}

// One connection for one call, closed on every way out.
class Connection {
  public:
    Connection(const std::string& path, int flags, std::chrono::milliseconds wait)
        : deadline_{std::chrono::steady_clock::now() + wait} {
        code_ = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (code_ == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_handler(db_, WaitWhileBusy, &deadline_);
        }
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open() const { return code_ == SQLITE_OK; }
    int Code() const { return code_; }
    sqlite3* Handle() const { return db_; }

    bool Run(const char* statements) {
        code_ = sqlite3_exec(db_, statements, nullptr, nullptr, nullptr);
        return code_ == SQLITE_OK;
    }
    void Fail(int code) { code_ = code; }

  private:
    sqlite3* db_ = nullptr;
    int code_ = SQLITE_OK;
    Deadline deadline_;
};

// A prepared statement, finalized on every way out.
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) {
        code_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Code() const { return code_; }
    sqlite3_stmt* Handle() const { return statement_; }
    void Bind(int at, const std::string& text) {
        sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int at, std::int64_t value) { sqlite3_bind_int64(statement_, at, value); }
    void Bind(int at, double value) { sqlite3_bind_double(statement_, at, value); }
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(statement_, column);
        return text
                   ? std::string(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }

  private:
    sqlite3_stmt* statement_ = nullptr;
    int code_ = SQLITE_OK;
};

JournalEntry EntryOfRow(const Statement& s) {
    JournalEntry e;
    e.id = s.Integer(0);
    e.started_ms = s.Integer(1);
    e.started_utc = s.Text(2);
    e.started_local = s.Text(3);
    e.duration_ms = static_cast<std::uint64_t>(s.Integer(4));
    e.user = s.Text(5);
    e.host = s.Text(6);
    e.program_version = s.Text(7);
    e.model_class = s.Text(8);
    e.model_name = s.Text(9);
    e.model_caption = s.Text(10);
    e.document_path = s.Text(11);
    e.flash_sha256 = s.Text(12);
    e.eeprom_sha256 = s.Text(13);
    e.port = static_cast<int>(s.Integer(14));
    e.cable_key = s.Text(15);
    e.simulated = s.Integer(16) != 0;
    e.signature = s.Text(17);
    e.sck_phase_us = sqlite3_column_double(s.Handle(), 18);
    e.result = s.Text(19);
    e.message = s.Text(20);
    return e;
}

bool Insert(Connection& db, const JournalEntry& e) {
    Statement s(db.Handle(), std::string("INSERT INTO runs (") + kColumns +
                                 ") VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?)");
    if (s.Code() != SQLITE_OK) {
        db.Fail(s.Code());
        return false;
    }
    int at = 1;
    s.Bind(at++, e.started_ms);
    s.Bind(at++, e.started_utc);
    s.Bind(at++, e.started_local);
    s.Bind(at++, static_cast<std::int64_t>(e.duration_ms));
    s.Bind(at++, e.user);
    s.Bind(at++, e.host);
    s.Bind(at++, e.program_version);
    s.Bind(at++, e.model_class);
    s.Bind(at++, e.model_name);
    s.Bind(at++, e.model_caption);
    s.Bind(at++, e.document_path);
    s.Bind(at++, e.flash_sha256);
    s.Bind(at++, e.eeprom_sha256);
    s.Bind(at++, static_cast<std::int64_t>(e.port));
    s.Bind(at++, e.cable_key);
    s.Bind(at++, static_cast<std::int64_t>(e.simulated ? 1 : 0));
    s.Bind(at++, e.signature);
    s.Bind(at++, e.sck_phase_us);
    s.Bind(at++, e.result);
    s.Bind(at++, e.message);
    const int code = sqlite3_step(s.Handle());
    if (code != SQLITE_DONE) {
        db.Fail(code);
        return false;
    }
    return true;
}

}  // namespace

ProgrammingJournal::ProgrammingJournal(std::string path, std::chrono::milliseconds wait)
    : path_(std::move(path)), wait_(wait) {}

std::string ProgrammingJournal::DefaultPath() {
    // A relative XDG_DATA_HOME is to be ignored, as the XDG base directory rules have it.
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base =
        data && data[0] == '/' ? std::string(data) : HomeFolder() + "/.local/share";
    return base + "/vertanum/" + kFileName;
}

bool ProgrammingJournal::Add(const JournalEntry& entry, std::string* error) {
    std::string reason;
    if (!PreparePrivateFile(path_, &reason)) {
        *error = reason;
        return false;
    }
    Connection db(path_, SQLITE_OPEN_READWRITE, wait_);
    // The entry goes in whole or not at all; a writer that cannot have the journal in time
    // gives up rather than hold the run.
    const bool kept = db.Open() && db.Run("PRAGMA journal_mode=WAL") && db.Run("BEGIN IMMEDIATE") &&
                      db.Run(kSchema) && db.Run("PRAGMA user_version=1") && Insert(db, entry) &&
                      db.Run("COMMIT");
    if (!kept) {
        const int code = db.Code();
        if (db.Handle()) sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        *error = SqliteReason(code);
    }
    return kept;
}

std::optional<std::vector<JournalEntry>> ProgrammingJournal::Read(const JournalFilter& filter,
                                                                  std::string* error) const {
    std::vector<JournalEntry> entries;
    struct stat about {};
    if (::lstat(path_.c_str(), &about) != 0 && errno == ENOENT) return entries;
    Connection db(path_, SQLITE_OPEN_READWRITE, wait_);
    if (!db.Open()) {
        *error = SqliteReason(db.Code());
        return std::nullopt;
    }
    {
        Statement table(db.Handle(), "SELECT 1 FROM sqlite_master WHERE name = 'runs'");
        if (table.Code() != SQLITE_OK) {
            *error = SqliteReason(table.Code());
            return std::nullopt;
        }
        if (sqlite3_step(table.Handle()) != SQLITE_ROW) return entries;
    }
    std::string sql = std::string("SELECT ") + kColumns + " FROM runs WHERE 1";
    if (filter.since_ms) sql += " AND started_ms >= ?1";
    if (filter.before_ms) sql += " AND started_ms < ?2";
    if (filter.model_class) sql += " AND model_class = ?3";
    sql += " ORDER BY started_ms, id";
    Statement s(db.Handle(), sql);
    if (s.Code() != SQLITE_OK) {
        *error = SqliteReason(s.Code());
        return std::nullopt;
    }
    if (filter.since_ms) s.Bind(1, *filter.since_ms);
    if (filter.before_ms) s.Bind(2, *filter.before_ms);
    if (filter.model_class) s.Bind(3, *filter.model_class);
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(s.Handle())) == SQLITE_ROW) entries.push_back(EntryOfRow(s));
    if (code != SQLITE_DONE) {
        *error = SqliteReason(code);
        return std::nullopt;
    }
    return entries;
}

bool KeepRun(const hardware::RunRecord& record, const std::string& document_path,
             std::string* error) {
    return ProgrammingJournal(ProgrammingJournal::DefaultPath())
        .Add(EntryOfRun(record, document_path), error);
}

}  // namespace vertanum::journal
