#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "journal/programming_journal.hpp"
#include "support/run_cli.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_folder.hpp"

namespace vertanum {
namespace {

using journal::JournalEntry;
using journal::ProgrammingJournal;
using testing::RunCli;
using testing::ScopedEnvironment;
using testing::TempFolder;

// A data folder of the test's own: the journal the CLI writes is there.
struct JournalScene {
    TempFolder dir;
    ScopedEnvironment data{"XDG_DATA_HOME", dir.Path("data").c_str()};
    std::string JournalPath() const { return dir.Path("data/vertanum/journal.sqlite3"); }
    std::vector<JournalEntry> Entries() const {
        std::string error;
        auto entries = ProgrammingJournal(JournalPath()).Read({}, &error);
        EXPECT_TRUE(entries) << error;
        return entries ? *entries : std::vector<JournalEntry>{};
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(CliJournal, EveryProgramRunIsKeptWithItsDocumentAndResult) {
    JournalScene scene;
    const std::string document = scene.dir.Path("site.qcf");
    ASSERT_EQ(RunCli({"new", "KRV", "-o", document}).exit_code, 0);
    ASSERT_EQ(RunCli({"program", document, "--port", "sim"}).exit_code, 0);
    ASSERT_EQ(RunCli({"program", "--new", "QIREL", "--port", "sim:no-cable"}).exit_code, 1);

    const auto entries = scene.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].model_class, "TKRV");
    EXPECT_EQ(entries[0].document_path, document);
    EXPECT_EQ(entries[0].result, "success");
    EXPECT_EQ(entries[0].message, "Программирование завершено успешно");
    EXPECT_TRUE(entries[0].simulated);
    EXPECT_EQ(entries[0].flash_sha256.size(), 64u);
    EXPECT_EQ(entries[1].model_class, "TQirel");
    EXPECT_EQ(entries[1].document_path, "");
    EXPECT_EQ(entries[1].result, "failure");
    EXPECT_EQ(entries[1].message, "Проверьте подключение кабеля программирования.");

    struct stat about {};
    ASSERT_EQ(::stat(scene.JournalPath().c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(scene.dir.Path("data/vertanum").c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0700u);
}

TEST(CliJournal, ListsFiltersAndFormats) {
    JournalScene scene;
    ASSERT_EQ(RunCli({"program", "--new", "KRV", "--port", "sim"}).exit_code, 0);
    ASSERT_EQ(RunCli({"program", "--new", "QIREL", "--port", "sim"}).exit_code, 0);
    ASSERT_EQ(RunCli({"program", "--new", "KRV", "--port", "sim:no-echo"}).exit_code, 1);

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> starts;  // what each line holds, in order
    };
    const Case cases[] = {
        {{"journal"}, {"\tKRV\tуспех\tsim\t", "\tQIREL\tуспех\tsim\t", "\tKRV\tотказ\tsim\t"}},
        {{"journal", "--model", "krv"}, {"\tKRV\tуспех\t", "\tKRV\tотказ\t"}},
        {{"journal", "--model", "TQirel"}, {"\tQIREL\t"}},
        {{"journal", "--since", "2000-01-01"}, {"\tKRV\t", "\tQIREL\t", "\tKRV\t"}},
        {{"journal", "--since", "2999-12-31 23:59"}, {}},
        {{"journal", "--csv", "--model", "QIREL"}, {"№,Время (UTC),", ",QIREL,"}},
        {{"journal", "--json", "--model", "KRV"},
         {"[", "\"model\": \"KRV\"", "\"result\": \"failure\"", "]"}},
    };
    for (const Case& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exit_code, 0) << c.args.back() << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), c.starts.size()) << c.args.back() << "\n" << r.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(c.starts[i]), std::string::npos) << lines[i];
        }
    }
    // The message of a failure reaches the listing: no-echo is a chip that does not answer.
    EXPECT_NE(RunCli({"journal"}).out.find("Не удается начать программирование."),
              std::string::npos);
}

TEST(CliJournal, AJournalNotYetMadeIsEmptyAndWrongCallsAreRefused) {
    JournalScene scene;
    const auto empty = RunCli({"journal"});
    EXPECT_EQ(empty.exit_code, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    EXPECT_FALSE(scene.dir.Exists("data/vertanum"));

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"journal", "--json", "--csv"}, "--json и --csv вместе"},
        {{"journal", "--since", "13.12.2026"}, "не распознана"},
        {{"journal", "--since", "2026-02-30"}, "не распознана"},
        {{"journal", "--model", "НЕТ"}, "нет такой модели"},
        {{"journal", "extra"}, "лишний параметр"},
    };
    for (const Case& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Several vertanum-cli runs and a writer inside this process, all at once, keep every record.
TEST(CliJournal, RunsAtOnceLoseNoRecord) {
    JournalScene scene;
    constexpr int kProcesses = 4;
    constexpr int kInProcess = 20;
    std::string together;
    for (int i = 0; i < kProcesses; ++i) {
        together += testing::CliCommand({"program", "--new", "QIREL", "--port", "sim"}) +
                    " >/dev/null 2>>" + scene.dir.Path("err") + " & ";
    }
    together += "wait";
    std::thread writer([&scene] {
        ProgrammingJournal journal(scene.JournalPath());
        for (int i = 0; i < kInProcess; ++i) {
            JournalEntry entry;
            entry.started_ms = i;
            entry.model_class = "TKRV";
            entry.result = "success";
            std::string error;
            EXPECT_TRUE(journal.Add(entry, &error)) << error;
        }
    });
    EXPECT_EQ(std::system(together.c_str()), 0);
    writer.join();
    EXPECT_EQ(scene.dir.Read("err").find("журнал"), std::string::npos) << scene.dir.Read("err");
    const auto entries = scene.Entries();
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kProcesses + kInProcess));
    int from_cli = 0;
    for (const JournalEntry& e : entries) from_cli += e.model_class == "TQirel";
    EXPECT_EQ(from_cli, kProcesses);
}

// Whatever keeps the journal from being written, the run ends as it would have, says so once,
// and the device is programmed.
TEST(CliJournal, AnUnwritableJournalLeavesTheRunAsItWasAndSaysSoOnce) {
    for (const char* port : {"sim", "sim:no-cable"}) {
        JournalScene baseline;
        const auto expected = RunCli({"program", "--new", "QIREL", "--port", port});
        ASSERT_EQ(baseline.Entries().size(), 1u);

        struct Case {
            const char* name;
            std::function<void(const JournalScene&)> prepare;
        };
        const Case cases[] = {
            {"a folder in its place",
             [](const JournalScene& s) { std::filesystem::create_directories(s.JournalPath()); }},
            {"a file in the folder's place",
             [](const JournalScene& s) {
                 std::filesystem::create_directories(s.dir.Path("data"));
                 s.dir.Write("data/vertanum", "");
             }},
            {"no database",
             [](const JournalScene& s) {
                 std::filesystem::create_directories(s.dir.Path("data/vertanum"));
                 s.dir.Write("data/vertanum/journal.sqlite3", std::string(2048, 'z'));
             }},
        };
        for (const Case& c : cases) {
            JournalScene scene;
            c.prepare(scene);
            const auto r = RunCli({"program", "--new", "QIREL", "--port", port});
            EXPECT_EQ(r.exit_code, expected.exit_code) << c.name;
            EXPECT_EQ(r.out, expected.out) << c.name;
            EXPECT_EQ(Count(r.err, "не записано в журнал"), 1u) << c.name << "\n" << r.err;
            // Everything else on stderr is what the run itself says.
            EXPECT_EQ(expected.err, r.err.substr(0, r.err.find("внимание: программирование")))
                << c.name;
        }
    }
}

// Another program holding the journal past the wait: the run goes on without its record.
TEST(CliJournal, ALockedJournalIsGivenUpAfterABoundedWait) {
    JournalScene scene;
    ASSERT_EQ(RunCli({"program", "--new", "QIREL", "--port", "sim"}).exit_code, 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(scene.JournalPath().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto r = RunCli({"program", "--new", "QIREL", "--port", "sim"});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.out.starts_with("Программирование завершено успешно\n")) << r.out;
    EXPECT_EQ(Count(r.err, "не записано в журнал"), 1u) << r.err;
    EXPECT_NE(r.err.find("журнал занят другой программой"), std::string::npos) << r.err;
    EXPECT_EQ(scene.Entries().size(), 1u);
}

// The images' hashes identify the configuration: no code and no parameter value reaches the
// journal's files.
TEST(CliJournal, ARecordHoldsNoCodeOrParameterValue) {
    JournalScene scene;
    const std::string document = scene.dir.Path("krv.qcf");
    ASSERT_EQ(RunCli({"set", "--new", "KRV", "-o", document, "MasterCode=9173", "AccessCode1=8642"})
                  .exit_code,
              0);
    ASSERT_EQ(RunCli({"program", document, "--port", "sim"}).exit_code, 0);
    ASSERT_EQ(RunCli({"program", "--new", "FrastovenA", "--port", "sim", "--set",
                      "CaptionZone1=ЯШМА ПОСТ"})
                  .exit_code,
              0);
    std::string bytes;
    for (const auto& file : std::filesystem::directory_iterator(scene.dir.Path("data/vertanum"))) {
        std::ifstream in(file.path(), std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(bytes.find("Программирование завершено успешно"), std::string::npos);
    // The text in UTF-8 and in Windows-1251.
    EXPECT_EQ(bytes.find("ЯШМА"), std::string::npos);
    EXPECT_EQ(bytes.find("\xDF\xD8\xCC\xC0"), std::string::npos);
    // Digits can turn up in a hash or a time by chance: the codes are looked for everywhere else.
    const auto entries = scene.Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const JournalEntry& e : entries) {
        for (const std::string& field :
             {e.user, e.host, e.program_version, e.model_class, e.model_name, e.model_caption,
              e.document_path, e.cable_key, e.signature, e.result, e.message}) {
            EXPECT_EQ(field.find("9173"), std::string::npos) << field;
            EXPECT_EQ(field.find("8642"), std::string::npos) << field;
        }
    }
}

}  // namespace
}  // namespace vertanum
