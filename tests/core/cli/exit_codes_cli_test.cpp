// The exit code tells the truth: a result that could not be written is a failure, one wrong call
// is one code whatever the command, and an option given twice is refused, never quietly undone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::CliCommand;
using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

TEST(CliExitCodes, ACommandWhoseOutputCannotBeWrittenFails) {
    const std::vector<std::vector<std::string>> commands = {
        {"models"},
        {"dump", "--new", "KRV", "--memory", "eeprom", "--to", "0x1F"},
        {"show", "--new", "KRV"},
        {"report", "--new", "KRV", "--format", "text"},
        {"program", "--port", "list"},
        {"program", "--new", "KRV", "--port", "sim"},
        {"probe", "--new", "KRV", "--port", "sim"},
        {"cable-test", "--port", "sim"},
        {"--help"},
        {"--version"},
        {"models", "--help"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        TempFolder dir;
        const int status =
            std::system((CliCommand(args) + " >/dev/full 2>" + dir.Path("err")).c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(dir.Read("err").find("не удалось вывести результат: на диске нет места"),
                  std::string::npos)
            << dir.Read("err");
    }
}

TEST(CliExitCodes, OneWrongCallIsOneCodeInEveryCommand) {
    for (const char* port : {"0", "256", "-1", "COM1", "list2"}) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"program", "--new", "KRV", "--port", port},
                                                   {"probe", "--new", "KRV", "--port", port},
                                                   {"cable-test", "--port", port}}) {
            SCOPED_TRACE(args[0] + " --port " + port);
            const auto r = RunCli(args);
            EXPECT_EQ(r.exit_code, 2) << r.err;
            EXPECT_NE(r.err.find("порт — число от 1 до 255"), std::string::npos) << r.err;
        }
    }
}

TEST(CliExitCodes, AnOptionGivenTwiceIsRefused) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"program", "--new", "KRV", "--port", "sim:wrong-lock,wrong-lock"},
         "опция имитации указана дважды: wrong-lock"},
        {{"program", "--new", "QIREL", "--port", "sim:wrong-fuse,no-echo,wrong-fuse"},
         "указана дважды: wrong-fuse"},
        {{"program", "--new", "KRV", "--port", "sim:clock=1000000,clock=2000000"},
         "указана дважды: clock"},
        {{"program", "--new", "KRV", "--port", "sim:stuck-flash=5,stuck-flash=5@0"},
         "этот бит уже указан"},
        {{"cable-test", "--port", "sim:no-echo,no-echo"}, "указана дважды: no-echo"},
        {{"program", "--new", "KRV", "--port", "sim", "--port", "sim"}, "указан дважды"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("завершено успешно"), std::string::npos) << r.out;
    }
    // A stuck bit may be named again at another place.
    EXPECT_EQ(
        RunCli({"program", "--new", "KRV", "--port", "sim:stuck-flash=5,stuck-flash=6"}).exit_code,
        1);
}
