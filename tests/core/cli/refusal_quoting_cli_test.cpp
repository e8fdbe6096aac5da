// A refusal quotes what the user gave only as a short, printable prefix: a value of any length
// gives a message of a line or two, and control characters never reach the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/editor/edit_posting.hpp"
#include "support/run_cli.hpp"

using vertanum::ShownValue;
using vertanum::testing::RunCli;

TEST(RefusalQuoting, AValueIsShownAsAShortPrintablePrefix) {
    const struct {
        std::string value;
        std::string shown;
    } cases[] = {
        {"12", "12"},
        {"\x1b[2J\r\n\t\x7f", "\\x1B[2J\\r\\n\\t\\x7F"},
        {"Пульт №1", "Пульт №1"},
        {"\xff\xfe"
         "a",
         "\\xFF\\xFEa"},
        {std::string(40, 'x'), std::string(40, 'x')},
        {std::string(41, 'x'), std::string(40, 'x') + "…"},
        {std::string(100000, 'x'), std::string(40, 'x') + "…"},
        {"\xc2\x9b"
         "31m",
         "\\x9B31m"},  // the one-character control introducer of a terminal
    };
    for (const auto& c : cases) EXPECT_EQ(ShownValue(c.value), c.shown);
}

TEST(RefusalQuoting, TheCommandLineNeverRepeatsAWholeValueNorItsControlCharacters) {
    const std::string huge(100000, '7');
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"show", "--new", "KRV", "--set", "Addr=" + huge}, "«" + std::string(40, '7') + "…»"},
        {{"show", "--new", "KRV", "--set", "Addr=\x1b]0;owned\x07"}, "«\\x1B]0;owned\\x07»"},
        {{"show", "--new", "KRV", "--set", "No\x1b[2JSuch=1"}, "«No\\x1B[2JSuch»"},
        {{"set", "--new", "KRV", "-o", "/nonexistent/x.qcf", "Addr=" + huge + "\x1b"},
         "правка Addr=" + std::string(40, '7') + "…"},
        {{"show", "--new", "KRV", "--set", "\x1b[2J" + huge}, "NAME=VALUE: \\x1B[2J"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 400);
        EXPECT_LT(r.err.size(), 1000u);
        for (const char ch : r.err) {
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << r.err;
        }
    }
}
