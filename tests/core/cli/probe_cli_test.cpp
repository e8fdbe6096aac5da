#include <gtest/gtest.h>

#include "support/run_cli.hpp"

using vertanum::testing::RunCli;

// What the probe says of the chip on the simulated cable, and its exit code.
TEST(CliProbe, SaysWhatChipAnswersAtWhatSpeedAndWhetherItFitsTheModel) {
    struct Row {
        std::vector<std::string> args;
        int exit_code;
        std::vector<std::string> said;
    } rows[] = {
        {{"--new", "DORIMEN", "--port", "sim"},
         0,
         {"Микросхема ответила: полупериод SCK 3 мкс", "Сигнатура: 1E 93 07 — ATmega8\n",
          "Fuse-биты: 0x", "Fuse-биты старшего байта: 0x", "Lock-биты: 0x",
          "Подходит модели DORIMEN."}},
        {{"--new", "FrastovenA", "--port", "sim"}, 0, {"Сигнатура: 1E 94 01 — ATmega161\n"}},
        {{"--new", "KRV", "--port", "sim:chip=ATmega8"},
         0,
         {"Сигнатура: 1E 93 07 — ATmega8", "Не подходит модели KRV: нужна AT90LS4433 (1E 92 03)."}},
        {{"--new", "QIREL", "--port", "sim:clock=4000000", "--sck", "1.5"},
         0,
         {"полупериод SCK 1.5 мкс", "Сигнатура: 1E 91 09 — ATtiny26"}},
        {{"--new", "KRV", "--port", "sim:chip=none"},
         1,
         {"Микросхема не ответила", "все единицы (0xFF)"}},
        {{"--new", "QV710P001", "--port", "sim:no-echo", "--sck", "4"},
         1,
         {"Микросхема не ответила (полупериод SCK 4 мкс"}},
        {{"--new", "Velkar", "--port", "sim"}, 1, {"У AT89S53 нет сигнатуры"}},
        // A chip slower than the safe phase answers once the link has slowed down.
        {{"--new", "QIREL", "--port", "sim:clock=400000"},
         0,
         {"Микросхема ответила: полупериод SCK 6 мкс"}},
        // The KRV's own run locks its chip: the signature hides, the chip still fits.
        {{"--new", "KRV", "--port", "sim:state=programmed"},
         0,
         {"Сигнатура: 00 01 02 — сигнатура скрыта", "Подходит модели KRV."}},
        {{"--new", "DORIMEN", "--port", "sim:state=programmed"},
         0,
         {"Fuse-биты: 0x3F\n", "Fuse-биты старшего байта: 0xDF\n", "Lock-биты: 0x3C\n"}},
        // Every AVR tells its fuse and lock bits, also the locked AT90LS4433 that hides its
        // signature, and the ATmega161.
        {{"--new", "KRV", "--port", "sim:state=programmed"},
         0,
         {"Fuse-биты: 0xC2\n", "Lock-биты: 0xF9\n"}},
        {{"--new", "FrastovenA", "--port", "sim:state=programmed"},
         0,
         {"Fuse-биты: 0xC5\n", "Lock-биты: 0xFC\n"}},
        // A Velkar chip its own run locked reads nothing back, and answers all the same.
        {{"--new", "Velkar", "--port", "sim:state=programmed"},
         0,
         {"заблокирована (lock-биты запрещают чтение; сигнатуры у AT89S53 нет)"}},
        // The phase asked for is the probe's, not that of the run that prepared the chip.
        {{"--new", "QIREL", "--port", "sim:state=programmed,clock=8000000", "--sck", "0.5"},
         0,
         {"полупериод SCK 0.5 мкс", "Fuse-биты: 0xE1\n"}},
        // Too fast for a new chip's 1 MHz: said as a speed, not as an empty socket.
        {{"--new", "QIREL", "--port", "sim", "--sck", "0.5"},
         1,
         {"Полупериод SCK 0.5 мкс задан короче безопасного для этой микросхемы (3 мкс)"}},
        // The Dorimen's fuses select the board's crystal; without it the chip has no clock.
        {{"--new", "DORIMEN", "--port", "sim:state=programmed,no-crystal"},
         1,
         {"нет тактового сигнала"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"probe"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto r = RunCli(args);
        EXPECT_EQ(r.exit_code, row.exit_code) << args[2] << " " << args[4] << "\n" << r.err;
        for (const std::string& text : row.said) {
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        }
    }
}

TEST(CliProbe, AWrongCallEndsWithTwoAndAMissingCableWithOne) {
    struct Row {
        std::vector<std::string> args;
        int exit_code;
        const char* said;
    } rows[] = {
        {{"probe", "--new", "KRV"}, 2, "нужен --port"},
        {{"probe", "--new", "KRV", "--port", "sim", "--sck", "0"}, 2, "--sck"},
        {{"probe", "--new", "KRV", "--port", "sim", "--sck", "fast"}, 2, "--sck"},
        {{"probe", "--new", "KRV", "--port", "sim:bogus"}, 2, "bogus"},
        {{"program", "--new", "KRV", "--port", "sim", "--sck", "-1"}, 2, "--sck"},
        {{"probe", "--new", "KRV", "--port", "sim:no-cable"},
         1,
         "Проверьте подключение кабеля программирования."},
    };
    for (const Row& row : rows) {
        const auto r = RunCli(row.args);
        EXPECT_EQ(r.exit_code, row.exit_code) << row.args.back();
        EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    }
}

// A requested phase is used for the whole run, also below the safe one: a chip known to run
// fast takes it, the factory 1 MHz chip cannot follow it and the link does not slow down.
TEST(CliProgram, TheSckOptionSetsThePhaseOfTheWholeRun) {
    const auto fast =
        RunCli({"program", "--new", "QIREL", "--port", "sim:clock=8000000", "--sck", "0.5"});
    EXPECT_EQ(fast.exit_code, 0) << fast.err;
    EXPECT_TRUE(fast.out.starts_with("Программирование завершено успешно\n")) << fast.out;

    const auto slow = RunCli({"program", "--new", "QIREL", "--port", "sim", "--sck", "0.5"});
    EXPECT_EQ(slow.exit_code, 1) << slow.err;
    EXPECT_NE(slow.err.find("Не удается начать программирование."), std::string::npos) << slow.err;
}
