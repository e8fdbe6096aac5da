#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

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
