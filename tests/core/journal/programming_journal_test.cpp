#include "journal/programming_journal.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/other_user.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_folder.hpp"

namespace vertanum::journal {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

JournalEntry Entry(std::int64_t started_ms, const std::string& model_class,
                   const std::string& result = "success") {
    JournalEntry e;
    e.started_ms = started_ms;
    e.started_utc = UtcText(started_ms);
    e.started_local = LocalText(started_ms);
    e.duration_ms = 1500;
    e.user = "engineer";
    e.host = "site-pc";
    e.program_version = "1.0.0";
    e.model_class = model_class;
    e.model_name = model_class.substr(1);
    e.model_caption = "Прибор";
    e.document_path = "/home/engineer/объект, «Юг».qcf";
    e.flash_sha256 = std::string(64, 'a');
    e.eeprom_sha256 = std::string(64, 'b');
    e.port = 1;
    e.cable_key = "lpt:0378";
    e.simulated = false;
    e.signature = "1E 93 07";
    e.sck_phase_us = 2.5;
    e.result = result;
    e.message = "Ошибка записи.\nПрограммирование прервано.";
    return e;
}

mode_t ModeOf(const std::string& path) {
    struct stat about {};
    return ::stat(path.c_str(), &about) == 0 ? (about.st_mode & 07777) : 0;
}

TEST(ProgrammingJournal, KeepsEveryFieldAndReadsOldestFirst) {
    TempFolder dir;
    ProgrammingJournal journal(dir.Path("data/vertanum/journal.sqlite3"));
    std::string error;
    const JournalEntry later = Entry(1'800'000'000'000, "TKRV", "failure");
    const JournalEntry earlier = Entry(1'700'000'000'000, "TQirel");
    ASSERT_TRUE(journal.Add(later, &error)) << error;
    ASSERT_TRUE(journal.Add(earlier, &error)) << error;
    const auto read = journal.Read({}, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), 2u);
    const JournalEntry& first = (*read)[0];
    EXPECT_EQ(first.model_class, "TQirel");
    EXPECT_EQ(first.id, 2);
    EXPECT_EQ(first.started_ms, earlier.started_ms);
    EXPECT_EQ(first.started_utc, "2023-11-14T22:13:20Z");
    EXPECT_EQ(first.duration_ms, 1500u);
    EXPECT_EQ(first.user, "engineer");
    EXPECT_EQ(first.host, "site-pc");
    EXPECT_EQ(first.document_path, earlier.document_path);
    EXPECT_EQ(first.flash_sha256, earlier.flash_sha256);
    EXPECT_EQ(first.eeprom_sha256, earlier.eeprom_sha256);
    EXPECT_EQ(first.cable_key, "lpt:0378");
    EXPECT_EQ(first.signature, "1E 93 07");
    EXPECT_DOUBLE_EQ(first.sck_phase_us, 2.5);
    EXPECT_EQ(first.message, earlier.message);
    EXPECT_EQ((*read)[1].result, "failure");
}

TEST(ProgrammingJournal, FiltersByMomentAndModel) {
    TempFolder dir;
    ProgrammingJournal journal(dir.Path("journal.sqlite3"));
    std::string error;
    for (const auto& [ms, model] : std::vector<std::pair<std::int64_t, std::string>>{
             {1000, "TKRV"}, {2000, "TQirel"}, {3000, "TKRV"}, {4000, "TKRV"}}) {
        ASSERT_TRUE(journal.Add(Entry(ms, model), &error)) << error;
    }
    struct Case {
        std::optional<std::int64_t> since;
        std::optional<std::int64_t> before;
        const char* model;  // nullptr: any
        std::vector<std::int64_t> started;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, nullptr, {1000, 2000, 3000, 4000}},
        {2000, std::nullopt, nullptr, {2000, 3000, 4000}},
        {std::nullopt, 3000, nullptr, {1000, 2000}},
        {std::nullopt, std::nullopt, "TKRV", {1000, 3000, 4000}},
        {2000, 4000, "TKRV", {3000}},
        {std::nullopt, std::nullopt, "TVelkar", {}},
    };
    for (const Case& c : cases) {
        JournalFilter filter;
        filter.since_ms = c.since;
        filter.before_ms = c.before;
        if (c.model) filter.model_class = c.model;
        const auto read = journal.Read(filter, &error);
        ASSERT_TRUE(read) << error;
        std::vector<std::int64_t> started;
        for (const JournalEntry& e : *read) started.push_back(e.started_ms);
        EXPECT_EQ(started, c.started);
    }
}

TEST(ProgrammingJournal, AJournalNotYetMadeHasNoEntriesAndIsNotMadeByReading) {
    TempFolder dir;
    ProgrammingJournal journal(dir.Path("vertanum/journal.sqlite3"));
    std::string error;
    const auto read = journal.Read({}, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->empty());
    EXPECT_FALSE(dir.Exists("vertanum"));
}

// Private from the first byte, whatever the umask; a journal left readable to others is made
// private again.
TEST(ProgrammingJournal, FolderAndFileArePrivate) {
    TempFolder dir;
    const mode_t old_umask = ::umask(0);
    ProgrammingJournal journal(dir.Path("data/vertanum/journal.sqlite3"));
    std::string error;
    const bool added = journal.Add(Entry(1000, "TKRV"), &error);
    ::umask(old_umask);
    ASSERT_TRUE(added) << error;
    EXPECT_EQ(ModeOf(dir.Path("data/vertanum/journal.sqlite3")), 0600u);
    EXPECT_EQ(ModeOf(dir.Path("data/vertanum")), 0700u);
    EXPECT_EQ(ModeOf(dir.Path("data")), 0700u);

    ASSERT_EQ(::chmod(dir.Path("data/vertanum/journal.sqlite3").c_str(), 0644), 0);
    ASSERT_TRUE(journal.Add(Entry(2000, "TKRV"), &error)) << error;
    EXPECT_EQ(ModeOf(dir.Path("data/vertanum/journal.sqlite3")), 0600u);
}

TEST(ProgrammingJournal, DefaultPathFollowsXdgDataHome) {
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(ProgrammingJournal::DefaultPath(), "/srv/data/vertanum/journal.sqlite3");
    }
    ScopedEnvironment home("HOME", "/home/engineer");
    for (const char* data : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnvironment xdg("XDG_DATA_HOME", data);
        EXPECT_EQ(ProgrammingJournal::DefaultPath(),
                  "/home/engineer/.local/share/vertanum/journal.sqlite3");
    }
}

// Whatever stands in the journal's way, Add says why, in time, and leaves it as it was.
TEST(ProgrammingJournal, AnUnwritableJournalIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        const char* reason;
        bool needs_root = false;
        bool needs_user = false;
    };
    const Case cases[] = {
        {"a folder in the file's place",
         [](const TempFolder& d) {
             std::filesystem::create_directories(d.Path("vertanum/journal.sqlite3"));
         },
         "указана папка, а не файл"},
        {"a file in the folder's place", [](const TempFolder& d) { d.Write("vertanum", "x"); },
         "это не папка"},
        {"a file that is no database",
         [](const TempFolder& d) {
             std::filesystem::create_directories(d.Path("vertanum"));
             d.Write("vertanum/journal.sqlite3", std::string(4096, 'q'));
         },
         "не является журналом"},
        {"a folder others may write",
         [](const TempFolder& d) {
             std::filesystem::create_directories(d.Path("vertanum"));
             ::chmod(d.Path("vertanum").c_str(), 0777);
         },
         "могут писать другие"},
        {"another user's folder",
         [](const TempFolder& d) {
             std::filesystem::create_directories(d.Path("vertanum"));
             ASSERT_EQ(
                 ::chown(d.Path("vertanum").c_str(), testing::kOtherUser, testing::kOtherUser), 0);
         },
         "другому пользователю", true},
        {"a read-only folder",
         [](const TempFolder& d) {
             std::filesystem::create_directories(d.Path("vertanum"));
             ::chmod(d.Path("vertanum").c_str(), 0500);
         },
         "нет прав доступа", false, true},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        if ((c.needs_root && !root) || (c.needs_user && root)) continue;
        TempFolder dir;
        c.prepare(dir);
        ProgrammingJournal journal(dir.Path("vertanum/journal.sqlite3"));
        std::string error;
        EXPECT_FALSE(journal.Add(Entry(1000, "TKRV"), &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        ::chmod(dir.Path("vertanum").c_str(), 0700);
    }
}

// A writer that holds the journal longer than another may wait: the other gives up with its
// reason, and adds its entry once the journal is free again.
TEST(ProgrammingJournal, ALockedJournalIsWaitedForThenGivenUp) {
    TempFolder dir;
    const std::string path = dir.Path("journal.sqlite3");
    ProgrammingJournal journal(path, std::chrono::milliseconds(100));
    std::string error;
    ASSERT_TRUE(journal.Add(Entry(1000, "TKRV"), &error)) << error;
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(journal.Add(Entry(2000, "TKRV"), &error));
    EXPECT_EQ(error, "журнал занят другой программой");
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(journal.Add(Entry(3000, "TKRV"), &error)) << error;
    const auto read = journal.Read({}, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1].started_ms, 3000);
}

// Writers that start together, each with a connection of its own, all keep their entries, the
// first ones making the journal at once.
TEST(ProgrammingJournal, WritersAtOnceLoseNoEntry) {
    TempFolder dir;
    const std::string path = dir.Path("vertanum/journal.sqlite3");
    constexpr int kWriters = 6;
    constexpr int kEach = 15;
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            ProgrammingJournal journal(path);
            for (int i = 0; i < kEach; ++i) {
                std::string error;
                if (!journal.Add(Entry(w * 1000 + i, "TKRV"), &error)) ++failed;
            }
        });
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failed.load(), 0);
    std::string error;
    const auto read = ProgrammingJournal(path).Read({}, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->size(), static_cast<std::size_t>(kWriters * kEach));
}

}  // namespace
}  // namespace vertanum::journal
