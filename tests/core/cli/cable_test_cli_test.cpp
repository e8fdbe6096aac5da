#include <gtest/gtest.h>

#include "support/run_cli.hpp"

using vertanum::testing::RunCli;

// The cable test on the simulated bench: exit 0 only for a sound cable and a target that
// answers; each fault named in the report.
TEST(CliCableTest, PassesOnlyASoundCableAndNamesWhatIsWrong) {
    struct Case {
        const char* port;
        const char* chip;
        int exit_code;
        std::vector<const char*> said;
    } cases[] = {
        {"sim",
         "avr",
         0,
         {"Петля (DRIVE → SENSE): низкий уровень — да, высокий уровень — да.",
          "эхо 0x53, сигнатура 0x1E 0x93 0x07", "SCK: полупериод 3.00 мкс",
          "Итог: кабель исправен."}},
        {"sim:no-cable", "avr", 1, {"низкий уровень — нет", "Итог: кабель неисправен."}},
        {"sim:no-echo", "avr", 1, {"MISO: всё время высокий — микросхема не отвечает"}},
        {"sim:chip=none", "avr", 1, {"MISO: всё время высокий"}},
        // An AT89S53 echoes nothing: a blank one reads high, which alone fails nobody.
        {"sim", "at89s53", 0, {"память микросхемы стерта", "Итог: кабель исправен."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.chip);
        const auto r = RunCli({"cable-test", "--port", c.port, "--chip", c.chip});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        for (const char* text : c.said) {
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        }
    }
}

TEST(CliCableTest, WrongCallsAndMissingCablesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* said;
    } cases[] = {
        {{"cable-test"}, 2, "нужен --port"},
        {{"cable-test", "--port", "sim", "--chip", "pic"}, 2, "--chip avr или at89s53"},
        {{"cable-test", "--port", "sim:bogus"}, 2, "неизвестная или неполная опция"},
        {{"cable-test", "--port", "ftdi:NO-SUCH-CABLE"}, 1, "не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}
