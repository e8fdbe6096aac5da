#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "journal/programming_journal.hpp"
#include "support/run_cli.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliResult;
using vertanum::testing::RunCli;

namespace {

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

const std::vector<std::string> kSeriesOf16 = {
    "program",  "--new",     "DORIMEN", "--port", "sim:series=16,series-faulty=5",
    "--series", "Addr=1..16"};

std::vector<std::string> With(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

TEST(CliSeries, SixteenDevicesEachWithItsOwnAddressAndTheFaultyOneSkipped) {
    const CliResult r = RunCli(With(kSeriesOf16, {"--on-failure", "skip"}));
    EXPECT_EQ(r.exit_code, 1) << r.err;  // not every device was written
    for (int n = 1; n <= 16; ++n) {
        const std::string value = std::to_string(n);
        const std::string line = "Устройство " + value + " из 16 (Addr=" + value + "): ";
        EXPECT_NE(r.out.find(line + (n == 5 ? "отказ" : "записано")), std::string::npos) << line;
        if (n != 5) {
            EXPECT_NE(r.out.find("имитация: устройство " + value + " хранит Addr=" + value + "\n"),
                      std::string::npos)
                << value;
        }
    }
    EXPECT_NE(r.err.find("Ошибка записи."), std::string::npos);
    EXPECT_NE(r.out.find("№   Значение  Результат  Время  Сигнатура\n"), std::string::npos);
    EXPECT_NE(r.out.find("5   5         отказ      00:09  -- -- 07\n"), std::string::npos) << r.out;
    EXPECT_EQ(Occurrences(r.out, "записано   00:"), 15u);
    EXPECT_NE(r.out.find("Серия завершена: записано 15 из 16, отказов 1.\n"), std::string::npos);
    EXPECT_NE(r.err.find("Подключите устройство 16 из 16"), std::string::npos);
    EXPECT_NE(r.err.find("Отключите устройство 15 из 16"), std::string::npos);
}

// Each device of a series is a run of its own in the journal: its document, its outcome and
// the images it got, which differ by the address alone.
TEST(CliSeries, EveryDeviceOfASeriesIsKeptInTheJournal) {
    vertanum::testing::TempFolder dir;
    vertanum::testing::ScopedEnvironment data("XDG_DATA_HOME", dir.Path("data").c_str());
    const std::string document = dir.Path("site.qcf");
    ASSERT_EQ(RunCli({"new", "DORIMEN", "-o", document}).exit_code, 0);
    const CliResult r = RunCli({"program", document, "--port", "sim:series=16,series-faulty=5",
                                "--series", "Addr=1..16", "--on-failure", "skip"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    std::string error;
    const auto entries =
        vertanum::journal::ProgrammingJournal(dir.Path("data/vertanum/journal.sqlite3"))
            .Read({}, &error);
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), 16u);
    std::set<std::string> images;
    int failures = 0;
    for (const auto& entry : *entries) {
        EXPECT_EQ(entry.model_name, "DORIMEN");
        EXPECT_EQ(entry.document_path, document);
        EXPECT_TRUE(entry.simulated);
        if (entry.result == "failure") ++failures;
        images.insert(entry.flash_sha256 + entry.eeprom_sha256);
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ((*entries)[4].result, "failure");
    EXPECT_EQ(images.size(), 16u);
}

TEST(CliSeries, AllWrittenIsSuccessAndAFailureStopsTheSeries) {
    const CliResult whole =
        RunCli({"program", "--new", "DORIMEN", "--port", "sim:series=3", "--series", "Addr=7..9"});
    EXPECT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_NE(whole.out.find("Серия завершена: записано 3 из 3.\n"), std::string::npos);
    EXPECT_NE(whole.out.find("имитация: устройство 3 хранит Addr=9\n"), std::string::npos);

    const CliResult stopped = RunCli(kSeriesOf16);  // --on-failure stop is the default
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_EQ(Occurrences(stopped.out, "Устройство "), 5u);
    EXPECT_NE(stopped.out.find("Серия остановлена после отказа устройства 5: записано 4 из 16."),
              std::string::npos)
        << stopped.out;
}

TEST(CliSeries, RefusesBeforeTheFirstDeviceAndOnAWrongCall) {
    const CliResult refused = RunCli(
        {"program", "--new", "DORIMEN", "--port", "sim:series=5", "--series", "Addr=29..33"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("Серия не начата: значение «32»"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("Устройство"), std::string::npos);
    EXPECT_EQ(refused.err.find("Подключите"), std::string::npos);

    struct Case {
        std::vector<std::string> more;
        const char* said;
    };
    const Case cases[] = {
        {{"--series", "Addr=5..3"}, "начало серии больше"},
        {{"--series", "Addr"}, "ИМЯ=ОТ..ДО"},
        {{"--series", "Addr=1..3", "--on-failure", "retry"}, "stop или skip"},
        {{"--on-failure", "skip"}, "только с --series"},
        {{"--series", "Addr=1..3", "--trace", "/tmp/x"}, "--trace"},
    };
    for (const Case& c : cases) {
        const CliResult r =
            RunCli(With({"program", "--new", "DORIMEN", "--port", "sim:series=3"}, c.more));
        EXPECT_EQ(r.exit_code, 2) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    for (const char* port : {"sim:series=3,series-faulty=4", "sim:series-faulty=1", "sim:series=0",
                             "sim:series=2,chip=none"}) {
        const CliResult r =
            RunCli({"program", "--new", "DORIMEN", "--port", port, "--series", "Addr=1..2"});
        EXPECT_EQ(r.exit_code, 2) << port;
    }
}

// The series in a child process whose stdout and stderr come through one pipe.
class SeriesChild {
  public:
    explicit SeriesChild(const std::vector<std::string>& args) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::dup2(ends[1], STDERR_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            ::execl("/bin/sh", "sh", "-c",
                    ("exec env " + vertanum::testing::CliCommand(args)).c_str(), nullptr);
            ::_exit(127);
        }
        ::close(ends[1]);
        out_ = ends[0];
    }
    ~SeriesChild() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }

    // Reads until `part` has been said; false after 30 s or at the end of the output.
    bool ReadUntil(const std::string& part) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (said.find(part) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            said.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    void Signal(int signal_number) { ::kill(pid_, signal_number); }
    // Interrupts again and again until the child has ended (or 10 s have passed): two signals
    // sent at once may arrive as one.
    void KeepInterrupting() {
        for (int i = 0; i < 5000 && !ended_; ++i) {
            Signal(SIGINT);
            ::usleep(2000);
            ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
        }
    }
    int Wait() {
        ReadUntil("\x01never said\x01");
        if (!ended_) ::waitpid(pid_, &status_, 0);
        ended_ = true;
        return status_;
    }

    std::string said;

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    bool ended_ = false;
};

// The second device is on the cable and being written.
const char* const kSecondBeingWritten = "Подключите устройство 2 из 16\nПрограммирование\n";

TEST(CliSeries, CtrlCEndsTheSeriesAfterTheDeviceOnTheCable) {
    SeriesChild child(With(kSeriesOf16, {"--on-failure", "skip"}));
    ASSERT_TRUE(child.ReadUntil(kSecondBeingWritten)) << child.said;
    child.Signal(SIGINT);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << child.said;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(child.said.find("Серия закончится после устройства на кабеле"), std::string::npos);
    const auto summary = child.said.find("Серия остановлена: записано ");
    ASSERT_NE(summary, std::string::npos) << child.said;
    // Every device begun was finished: each has its line and its row in the table.
    const std::size_t devices = Occurrences(child.said, "Устройство ");
    EXPECT_GE(devices, 2u);
    EXPECT_LT(devices, 16u);
    EXPECT_EQ(Occurrences(child.said, "Программирование\n"), devices);
    EXPECT_EQ(Occurrences(child.said, " из 16 (Addr="), devices);
}

TEST(CliSeries, ASecondCtrlCEndsTheSeriesAtOnce) {
    SeriesChild child(With(kSeriesOf16, {"--on-failure", "skip"}));
    ASSERT_TRUE(child.ReadUntil(kSecondBeingWritten)) << child.said;
    child.KeepInterrupting();
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << child.said;
    EXPECT_EQ(child.said.find("Серия остановлена"), std::string::npos);
}

}  // namespace
