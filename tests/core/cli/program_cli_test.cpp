#include <gtest/gtest.h>

#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::RunCli;
using vertanum::testing::TempFolder;

TEST(CliProgram, ProgramsANewDocumentOnTheSimulatorWithAProgressBar) {
    auto r = vertanum::testing::RunCliOnTerminal({"program", "--new", "QIREL", "--port", "sim"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Программирование завершено успешно\nВремя: 00:"));
    // The bar is the share of the run's expected time, with the time left: writing, slow for
    // the EEPROM's write waits, takes four fifths of it; the closing writes come after the
    // last step of the verification.
    EXPECT_NE(r.err.find("\rПрограммирование [..............................] 0% осталось 00:0"),
              std::string::npos);
    EXPECT_NE(r.err.find("\rПрограммирование [########################......] 81% осталось 00:0"),
              std::string::npos);
    EXPECT_NE(r.err.find("\rПроверка [############################..] 96%"), std::string::npos);
}

TEST(CliProgram, ProgramsASavedFile) {
    TempFolder dir;
    const auto path = dir.Path("d.qcf");
    ASSERT_EQ(RunCli({"new", "DORIMEN", "-o", path}).exit_code, 0);
    auto r = RunCli({"program", path, "--port", "sim"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// Each injected fault ends with the run's own message and exit code 1.
TEST(CliProgram, InjectedFaultsGiveTheirMessageAndExitOne) {
    struct Row {
        const char* model;
        const char* port;
        const char* message;
    };
    const Row rows[] = {
        {"KRV", "sim:no-cable", "Проверьте подключение кабеля программирования."},
        {"KRV", "sim:chip=none", "Не удается начать программирование."},
        {"QV710P001", "sim:no-echo", "Не удается начать программирование."},
        {"KRV", "sim:chip=ATmega8", "Не соответствует тип микросхемы."},
        {"FrastovenA", "sim:signature=1E9307", "Не соответствует тип микросхемы."},
        {"DORIMEN", "sim:stuck-eeprom=5@3", "Ошибка записи."},
        {"FrastovenN", "sim:stuck-flash=last", "Ошибка записи."},
        {"Velkar", "sim:stuck-flash=0x100", "Ошибка записи."},
        {"QIREL", "sim:wrong-lock", "Ошибка записи."},
        {"QV710U001", "sim:wrong-fuse-high", "Ошибка записи."},
        // Found at the verification: the cable's loop-back is looked at before anything else.
        {"KRV", "sim:pull=3000",
         "Проверьте подключение кабеля программирования.\nКабель отключился во время "
         "программирования"},
        {"KRV", "sim:wrong-fuse",
         "Ошибка записи.\nПрограммирование прервано.\nМикросхема не "
         "подтвердила fuse- и lock-биты: fuse-биты: записано 0xA2, "
         "прочитано 0xC3."},
        {"FrastovenA", "sim:wrong-lock", "Ошибка записи."},
        {"KRV", "sim:ports=2,cable-port=2", "Проверьте подключение кабеля программирования."},
    };
    for (const Row& row : rows) {
        auto r = RunCli({"program", "--new", row.model, "--port", row.port});
        EXPECT_EQ(r.exit_code, 1) << row.port;
        EXPECT_NE(r.err.find(std::string("ошибка: ") + row.message), std::string::npos)
            << row.port << "\n"
            << r.err;
        EXPECT_EQ(r.out, "") << row.port;
    }
}

// The chip's clock, the cable's pin time and the chip's state, as the simulator options set
// them: what each run ends with.
TEST(CliProgram, SimulatedClockPinTimeAndStateDecideTheRun) {
    struct Row {
        const char* model;
        const char* port;
        int exit_code;
        const char* message;  // in stderr after "ошибка: "; empty for success
    };
    const Row rows[] = {
        {"QV710P001", "sim:clock=none", 1, "Не удается начать программирование."},
        // Far too slow for any SCK the link makes.
        {"QIREL", "sim:clock=1000", 1, "Не удается начать программирование."},
        // A port slow enough per pin meets the factory 1 MHz clock whatever the link waits.
        {"QV710P001", "sim:clock=1000000,pin=2500", 0, ""},
        {"QV710P001", "sim:state=programmed", 0, ""},
        {"DORIMEN", "sim:state=programmed", 0, ""},
        {"Velkar", "sim:state=programmed", 0, ""},
        // Programmed before, the Dorimen chip runs on the board's crystal: without it, nothing.
        {"DORIMEN", "sim:state=programmed,no-crystal", 1, "Не удается начать программирование."},
        // A new chip runs on its own oscillator until the fuses the run writes select the
        // crystal that is not there: the chip can no longer confirm them.
        {"DORIMEN", "sim:no-crystal", 1,
         "Ошибка записи.\nПрограммирование прервано.\nМикросхема не подтвердила fuse- и "
         "lock-биты: после записи fuse- и lock-битов микросхема не отвечает"},
        // A locked AT90LS4433 hides its signature until the lock is erased away.
        {"KRV", "sim:state=programmed", 0, ""},
    };
    for (const Row& row : rows) {
        auto r = RunCli({"program", "--new", row.model, "--port", row.port});
        EXPECT_EQ(r.exit_code, row.exit_code) << row.model << " " << row.port << "\n" << r.err;
        if (*row.message) {
            EXPECT_NE(r.err.find(std::string("ошибка: ") + row.message), std::string::npos)
                << row.port << "\n"
                << r.err;
        }
    }
    // What the chip saw of phases too short for it is said after the run.
    auto slow = RunCli({"program", "--new", "QIREL", "--port", "sim:clock=1000"});
    EXPECT_NE(slow.err.find("имитация: фаз SCK короче допустимого для ATtiny26"), std::string::npos)
        << slow.err;
    // A stray edge is taken (what the run makes of it is the link's business).
    EXPECT_NE(RunCli({"program", "--new", "QIREL", "--port", "sim:glitch=4"}).exit_code, 2);
}

TEST(CliProgram, TraceWritesEverySpiEventWithItsTime) {
    TempFolder dir;
    const auto path = dir.Path("trace.txt");
    auto r = RunCli({"program", "--new", "QIREL", "--port", "sim", "--trace", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string trace = dir.Read("trace.txt");
    EXPECT_NE(trace.find(" AC\n"), std::string::npos);
    EXPECT_NE(trace.find(" <53\n"), std::string::npos);
    EXPECT_NE(trace.find(" w200000\n"), std::string::npos);
}

TEST(CliProgram, HelpListsTheSimulatorOptions) {
    auto r = RunCli({"program", "--help"});
    ASSERT_EQ(r.exit_code, 0);
    for (const char* option : {"chip=", "no-cable", "no-echo",
                               "signature=", "stuck-flash=", "stuck-eeprom=", "wrong-fuse",
                               "wrong-lock", "pull=", "clock=", "clock=none", "no-crystal",
                               "pin=", "state=programmed", "glitch=", "--trace"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(RunCli({"--help"}).out.find("program (FILE | --new MODEL)"), std::string::npos);
}

TEST(CliProgram, WrongCallsAreUsageErrors) {
    const std::vector<std::vector<std::string>> calls = {
        {"program", "--new", "KRV"},
        {"program", "--new", "KRV", "--port", "0"},
        {"program", "--new", "KRV", "--port", "x"},
        {"program", "--new", "KRV", "--port", "sim:bogus"},
        {"program", "--new", "KRV", "--port", "sim:chip=Z80"},
        {"program", "--new", "KRV", "--port", "sim:stuck-flash=99999"},
        {"program", "--new", "Velkar", "--port", "sim:stuck-eeprom=0"},
        {"program", "--new", "KRV", "--port", "sim:clock=fast"},
        {"program", "--new", "KRV", "--port", "sim:clock=-1"},
        {"program", "--new", "KRV", "--port", "sim:pin=1.5"},
        {"program", "--new", "KRV", "--port", "sim:state=new"},
        {"program", "--new", "KRV", "--port", "sim:glitch"},
    };
    for (const auto& call : calls) {
        auto r = RunCli(call);
        EXPECT_EQ(r.exit_code, 2) << call.back() << "\n" << r.err;
    }
}

// A real port that the machine does not have is refused without touching anything.
TEST(CliProgram, ARealPortThatIsNotThereFails) {
    auto r = RunCli({"program", "--new", "KRV", "--port", "9"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("9"), std::string::npos) << r.err;
}

// show-state: what the simulated chip holds after the run, success or not, one item a line on
// stdout, each only where the chip has it.
TEST(CliProgram, ShowStateTellsWhatTheSimulatedChipHolds) {
    struct Row {
        const char* model;
        const char* port;
        int exit_code;
        std::string state;
    } rows[] = {
        {"KRV", "sim:show-state", 0,
         "состояние: сигнатура 1E 92 03\nсостояние: fuse C2\nсостояние: lock F9\n"
         "состояние: память программ совпадает\nсостояние: EEPROM совпадает\n"},
        {"DORIMEN", "sim:show-state", 0,
         "состояние: сигнатура 1E 93 07\nсостояние: fuse 3F\nсостояние: fuse high DF\n"
         "состояние: lock FC\nсостояние: память программ совпадает\n"
         "состояние: EEPROM совпадает\n"},
        {"Velkar", "sim:show-state", 0,
         "состояние: lock 1F\nсостояние: память программ совпадает\n"},
        // A failed verification leaves the chip erased: its program differs from the start (the
        // console's factory EEPROM is all erased bytes, which an erased chip holds too).
        {"FrastovenA", "sim:stuck-flash=0x100,show-state", 1,
         "состояние: сигнатура 1E 94 01\nсостояние: fuse DA\nсостояние: lock FF\n"
         "состояние: память программ отличается с 0x0000\nсостояние: EEPROM совпадает\n"},
    };
    for (const Row& row : rows) {
        auto r = RunCli({"program", "--new", row.model, "--port", row.port});
        EXPECT_EQ(r.exit_code, row.exit_code) << row.model << "\n" << r.err;
        const auto at = r.out.find("состояние: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(at), row.state) << row.model;
    }
}
