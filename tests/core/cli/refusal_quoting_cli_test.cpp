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
        {std::string("a\0b", 3), "a\\x00b"},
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

// Every value the command line gives is quoted the same way in every refusal: a short prefix,
// its control characters, NUL bytes and bytes that are not UTF-8 escaped.
TEST(RefusalQuoting, EveryOptionPathAndCommandIsQuotedShortAndEscaped) {
    const std::string hostile = "\x1b[2J\xff" + std::string(100000, 'q');
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"command", {hostile}},
        {"option", {"show", "--new", "KRV", "-" + hostile}},
        {"--new", {"show", "--new", hostile}},
        {"--sck", {"program", "--new", "KRV", "--port", "sim", "--sck", hostile}},
        {"--port", {"program", "--new", "KRV", "--port", hostile}},
        {"probe --port", {"probe", "--new", "KRV", "--port", hostile}},
        {"cable-test --port", {"cable-test", "--port", hostile}},
        {"--chip", {"cable-test", "--port", "sim", "--chip", hostile}},
        {"sim: option", {"program", "--new", "KRV", "--port", "sim:" + hostile}},
        {"sim:chip=", {"program", "--new", "KRV", "--port", "sim:chip=" + hostile}},
        {"sim:signature=", {"program", "--new", "KRV", "--port", "sim:signature=" + hostile}},
        {"sim:stuck-flash=", {"program", "--new", "KRV", "--port", "sim:stuck-flash=" + hostile}},
        {"a key", {"program", "--new", "KRV", "--port", "ftdi:" + hostile}},
        {"a document", {"show", hostile}},
        {"an output", {"report", "--new", "KRV", "--format", "text", "-o", "/" + hostile}},
        {"new -o", {"new", "KRV", "-o", "/" + hostile}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunCli(c.args);
        EXPECT_NE(r.exit_code, 0);
        // The unknown command is followed by the usage, of a size of its own.
        EXPECT_LT(r.err.size(), 4000u) << r.err.substr(0, 400);
        EXPECT_NE(r.err.find("\\x1B[2J\\xFF"), std::string::npos) << r.err.substr(0, 400);
        EXPECT_EQ(r.err.find(std::string(130, 'q')), std::string::npos) << r.err.substr(0, 400);
        for (const char ch : r.err) {
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n')
                << r.err.substr(0, 400);
        }
        EXPECT_NE(r.err.find("qqq…"), std::string::npos) << r.err.substr(0, 400);
    }
}
