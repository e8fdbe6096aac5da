// Two commands editing one file at the same time: both edits land, or one is refused and says
// so; never does one silently throw the other's edit away.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliCommand;
using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

TEST(CliConcurrentSet, BothEditsLandOrOneIsRefused) {
    constexpr int kRounds = 12;
    int both_kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TempFolder dir;
        const std::string path = dir.Path("site.qcf");
        ASSERT_EQ(RunCli({"new", "KRV", "-o", path}).exit_code, 0);
        // Started together by one shell, each with its exit code in a file of its own.
        const std::string first = CliCommand({"set", path, "MasterCode=4321"});
        const std::string second = CliCommand({"set", path, "Addr=3"});
        const std::string shell = "(" + first + " 2>" + dir.Path("err1") + "; echo $? >" +
                                  dir.Path("rc1") + ") & (" + second + " 2>" + dir.Path("err2") +
                                  "; echo $? >" + dir.Path("rc2") + ") & wait";
        ASSERT_EQ(std::system(shell.c_str()), 0);
        const bool first_ok = dir.Read("rc1") == "0\n";
        const bool second_ok = dir.Read("rc2") == "0\n";
        const std::string shown = RunCli({"show", path}).out;
        const bool has_first = shown.find("Код мастера: 4321") != std::string::npos;
        const bool has_second = shown.find("Адрес пульта: 3") != std::string::npos;
        // What each says it did is what the file holds.
        EXPECT_EQ(has_first, first_ok) << dir.Read("err1");
        EXPECT_EQ(has_second, second_ok) << dir.Read("err2");
        EXPECT_TRUE(first_ok || second_ok);
        for (const char* err : {"err1", "err2"}) {
            const std::string text = dir.Read(err);
            if (!text.empty()) {
                EXPECT_NE(text.find("изменён другой программой"), std::string::npos) << text;
            }
        }
        if (first_ok && second_ok) ++both_kept;
    }
    // Commands of ours take turns on the file's lock, so in fact both always keep their edits.
    EXPECT_EQ(both_kept, kRounds);
}
