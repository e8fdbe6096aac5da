#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/fifo_watchdog.hpp"
#include "support/run_cli.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_folder.hpp"

using vertanum::testing::RunCli;
using vertanum::testing::ScopedEnvironment;
using vertanum::testing::TempFolder;

namespace {

// A user whose cable file names a GPIO board on a chip this machine does not have, and says
// something the file format does not know.
struct CableUser {
    TempFolder config;
    std::optional<ScopedEnvironment> home;
    CableUser() {
        std::filesystem::create_directories(config.Path("vertanum"));
        config.Write("vertanum/cables.conf",
                     "[gpio Макет]\nchip = gpiochip99\npreset = raspberry-pi\n[ftdi]\nSKC = 4\n");
        home.emplace("XDG_CONFIG_HOME", config.Path("").c_str());
    }
};

}  // namespace

TEST(CliCablePorts, TheListSaysWhatWasFoundAndWhatWasNot) {
    CableUser user;
    const auto r = RunCli({"program", "--port", "list"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("# GPIO-кабель «Макет»: микросхема gpiochip99 не найдена: проверьте chip"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("cables.conf, строка 5: неизвестный ключ «SKC»."), std::string::npos)
        << r.out;
}

TEST(CliCablePorts, ACableKeyThatIsNotPluggedInFailsAndNamesTheList) {
    CableUser user;
    for (const char* key : {"ftdi:A50285BI", "gpio:Макет", "lpt:0378"}) {
        SCOPED_TRACE(key);
        const auto r = RunCli({"program", "--new", "KRV", "--port", key});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(std::string("кабель ") + key + " не найден"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("не найдена"), std::string::npos) << "the problems are named";
    }
}

// A pipe or an oversized file in the place of the cable file stops nothing: every command that
// reads it ends, and the listings say what is wrong with the file.
TEST(CliCablePorts, APipeOrAHugeFileInThePlaceOfTheCableFileIsRefusedWithoutWaiting) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a huge file");
        TempFolder config;
        std::filesystem::create_directories(config.Path("vertanum"));
        const std::string cables = config.Path("vertanum/cables.conf");
        if (pipe) {
            ASSERT_EQ(::mkfifo(cables.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::truncate(config.Write("vertanum/cables.conf", "").c_str(), 64 << 20), 0);
        }
        ScopedEnvironment home("XDG_CONFIG_HOME", config.Path("").c_str());
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"program", "--port", "list"},
                 {"cable-test", "--port", "ftdi:NONE"},
                 {"probe", "--new", "KRV", "--port", "ftdi:NONE"}}) {
            SCOPED_TRACE(args[0]);
            vertanum::testing::CliResult r;
            EXPECT_TRUE(vertanum::testing::ReturnsWithoutWaitingOn(
                pipe ? cables : config.Path("no-fifo"), [&] { r = RunCli(args); }));
            EXPECT_EQ(r.exit_code, args[0] == "program" ? 0 : 1) << r.err;
            // The probe names only the missing cable; the listings say what is wrong.
            if (args[0] == "probe") continue;
            EXPECT_NE((r.out + r.err)
                          .find(std::string("cables.conf: файл кабелей не читается (") +
                                (pipe ? "это не обычный файл" : "больше 1 МБ")),
                      std::string::npos)
                << r.out << r.err;
        }
    }
}
