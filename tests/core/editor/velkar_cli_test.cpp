// The command line shows and edits the Velkar maps like any other: the rules follow an edit and
// a switched-off row prints no value.
#include <gtest/gtest.h>

#include "support/run_cli.hpp"
#include "support/temp_folder.hpp"

using namespace vertanum::testing;

TEST(VelkarCli, SetRunsTheRulesAndShowAndReportFollowThem) {
    TempFolder dir;
    const std::string path = dir.Path("v.qcf");
    const CliResult set = RunCli({"set", "--new", "Velkar", "-o", path, "Naz_sl3=Охранный",
                                  "Ipaddr=Автономный", "Sp_rely4=1"});
    ASSERT_EQ(set.exit_code, 0) << set.err;

    const CliResult show = RunCli({"show", path});
    ASSERT_EQ(show.exit_code, 0) << show.err;
    for (const char* line : {"Шлейф №3: Охранный  [Naz_sl3]", "Шлейф №3  [Typ_iz3] (отключено)",
                             "Шлейф №3: 1  [Zadpost3]", "Шлейф №4  [Zadpost4] (отключено)",
                             "Адрес в сети: Автономный  [Ipaddr]", "К4: Активен  [Nachrel4]",
                             "Русский ПЦН: [X]  [Sp_rely4]"}) {
        EXPECT_NE(show.out.find(line), std::string::npos) << line;
    }

    const CliResult report = RunCli({"report", path, "--format", "text"});
    ASSERT_EQ(report.exit_code, 0) << report.err;
    EXPECT_NE(report.out.find("-Шлейф №3\n"), std::string::npos);

    // A value outside a list is refused and nothing is saved.
    const CliResult refused = RunCli({"set", path, "T_viklsl=31"});
    EXPECT_NE(refused.exit_code, 0);
}
