#include "hardware/cable_definition.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fifo_watchdog.hpp"
#include "support/temp_folder.hpp"

using namespace vertanum::hardware;

TEST(CableDefinition, TheDefaultIsTheParallelCablesWiring) {
    const CableDefinition lpt = CableDefinition::LptWiring();
    // Outputs on their data-register bits, inputs on the bits the parallel cable leaves free.
    const std::pair<CableLine, unsigned> expected[] = {
        {CableLine::LoopDrive1, 0}, {CableLine::LoopDrive2, 1}, {CableLine::LoopSense1, 2},
        {CableLine::LoopSense2, 3}, {CableLine::Sck, 4},        {CableLine::Mosi, 5},
        {CableLine::Miso, 6},       {CableLine::Reset, 7},
    };
    for (const auto& [line, bit] : expected) {
        SCOPED_TRACE(KeyOfLine(line));
        EXPECT_EQ(lpt.Of(line), (LineWiring{bit, false}));
        if (IsOutputLine(line)) {
            EXPECT_EQ(bit, PinOfLine(line) - 2u);
        }
    }
}

TEST(CableDefinition, AFileNamesGpioCablesAndFtdiWirings) {
    const CableFile file = ParseCableFile(
        "# a board and two USB cables\n"
        "[gpio Макет]\n"
        "chip = gpiochip0   # the header's chip\n"
        "SCK = 11\n"
        "mosi = 10\n"
        "RESET = 25 inverted\n"
        "MISO = 9\n"
        "DRIVE1 = none\n"
        "DRIVE2 = none\n"
        "SENSE1 = none\n"
        "SENSE2 = none\n"
        "\n"
        "[ftdi]\n"
        "RESET = 7 inverted\n"
        "[ftdi A50285BI]\n"
        "SCK = 0\n"
        "DRIVE1 = 4\n",
        "cables.conf");
    EXPECT_TRUE(file.problems.empty()) << file.problems[0];
    const auto gpio = file.Gpio();
    ASSERT_EQ(gpio.size(), 1u);
    EXPECT_EQ(gpio[0].name, "Макет");
    EXPECT_EQ(gpio[0].chip, "gpiochip0");
    EXPECT_EQ(gpio[0].wiring.Of(CableLine::Reset), (LineWiring{25, true}));
    EXPECT_EQ(gpio[0].wiring.Of(CableLine::Mosi), (LineWiring{10, false}));
    EXPECT_EQ(gpio[0].wiring.Of(CableLine::LoopSense2), LineWiring{});

    EXPECT_EQ(file.FtdiWiring("A50285BI").Of(CableLine::Sck), (LineWiring{0, false}));
    EXPECT_EQ(file.FtdiWiring("A50285BI").Of(CableLine::Reset), (LineWiring{7, false}))
        << "a device's own section starts from the parallel cable's wiring";
    EXPECT_EQ(file.FtdiWiring("OTHER").Of(CableLine::Reset), (LineWiring{7, true}));
    // Without a section a device is on its chip's preset.
    EXPECT_EQ(ParseCableFile("", "x").FtdiWiring("ANY"), CableDefinition::Ft232rIspWiring());
    EXPECT_EQ(ParseCableFile("", "x").FtdiWiring("ANY", true), CableDefinition::MpsseWiring());
}

// Presets are the wirings of adapters on sale; a GPIO cable is only the lines its file names.
TEST(CableDefinition, PresetsAndOnlyTheNamedGpioLines) {
    const CableFile file = ParseCableFile(
        "\xEF\xBB\xBF[gpio Pi]\n"
        "preset = raspberry-pi\n"
        "[gpio Board]\n"
        "chip = gpiochip1\n"
        "SCK = 3\nMOSI = 4\nMISO = 5\nRESET = 6\n"
        "[ftdi A1]\n"
        "preset = arduino-ft232r\n",
        "f");
    ASSERT_TRUE(file.problems.empty()) << file.problems[0];
    const auto gpio = file.Gpio();
    ASSERT_EQ(gpio.size(), 2u);
    EXPECT_EQ(gpio[0].chip, "gpiochip0");
    EXPECT_EQ(gpio[0].wiring.Of(CableLine::Sck), (LineWiring{11, false}));
    EXPECT_EQ(gpio[0].wiring.Of(CableLine::Reset), (LineWiring{25, false}));
    for (const CableEntry& cable : gpio) {
        int named = 0;
        for (const LineWiring& line : cable.wiring.lines) named += line.line ? 1 : 0;
        EXPECT_EQ(named, 4) << cable.name;
    }
    const CableDefinition arduino = file.FtdiWiring("A1");
    EXPECT_EQ(arduino.Of(CableLine::Miso), (LineWiring{3, false}));
    EXPECT_EQ(arduino.Of(CableLine::Sck), (LineWiring{5, false}));
    EXPECT_EQ(arduino.Of(CableLine::Mosi), (LineWiring{6, false}));
    EXPECT_EQ(arduino.Of(CableLine::Reset), (LineWiring{7, false}));
    EXPECT_EQ(arduino.Of(CableLine::LoopDrive1), LineWiring{});
}

TEST(CableDefinition, AFileThatCannotBeReadSaysSo) {
    const std::string folder = ::testing::TempDir();
    const CableFile file = LoadCableFile(folder);
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_NE(file.problems[0].find("не читается"), std::string::npos) << file.problems[0];
    EXPECT_TRUE(LoadCableFile(folder + "/no-such-cables.conf").problems.empty())
        << "a missing file is an empty one";
}

TEST(CableDefinition, AWrongSectionIsLeftOutAndSaidWhere) {
    struct Case {
        const char* text;
        int line;
        const char* said;
    } cases[] = {
        {"[gpio A]\nSCK = 11\nMOSI = 10\nMISO = 9\nRESET = 25\n", 1, "не указан chip"},
        {"[gpio A]\nchip = 0\nSCK = 11\nMOSI = 10\nMISO = 9\n", 1, "не указана линия RESET"},
        {"[gpio A]\nchip = 0\nSKC = 11\n", 3, "неизвестный ключ «SKC»"},
        {"[gpio A]\nchip = 0\nSCK = eleven\n", 3, "«eleven»"},
        {"[gpio A]\nchip = 0\nSCK = 11 inverse\n", 3, "«11 inverse»"},
        {"[gpio A]\npreset = raspberry-pi\nMOSI = 11\n", 3, "линия 11 назначена дважды"},
        {"[gpio A]\npreset = raspberry-pi\nSCK = 3\nSCK = 4\n", 4, "SCK уже указан в строке 3"},
        {"[ftdi]\npreset = usbasp\n", 2, "неизвестная разводка «usbasp»"},
        {"[ftdi]\nSCK = 8\n", 2, "только линии 0–7"},
        {"[spi]\n", 1, "неизвестный раздел «spi»"},
        {"SCK = 1\n", 1, "вне раздела"},
        {"[gpio A\n", 1, "не закрыт"},
        {"[ftdi]\nSCK 4\n", 2, "КЛЮЧ = ЗНАЧЕНИЕ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CableFile file = ParseCableFile(
            std::string(c.text) + "[gpio B]\nchip = 1\npreset = raspberry-pi\n", "f");
        ASSERT_EQ(file.problems.size(), 1u);
        EXPECT_NE(file.problems[0].find(c.said), std::string::npos) << file.problems[0];
        EXPECT_EQ(file.problems[0].rfind("f, строка " + std::to_string(c.line) + ": ", 0), 0u)
            << file.problems[0];
        // The good section after it is still taken.
        ASSERT_EQ(file.Gpio().size(), 1u);
        EXPECT_EQ(file.Gpio().back().name, "B");
        EXPECT_EQ(file.FtdiWiring(""), CableDefinition::Ft232rIspWiring());
    }
}

// A cable file is read only when it is a regular file of at most 1 MiB, opened without waiting on
// a pipe; whatever stops it is said in Russian.
TEST(CableDefinition, OnlyASmallRegularFileIsReadAndAnyOtherIsRefusedInRussian) {
    vertanum::testing::TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::truncate(dir.Write("huge", "").c_str(), 16 * 1024 * 1024), 0);
    ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0700), 0);
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"fifo", "(это не обычный файл)."},
        {"huge", "(больше 1 МБ)."},
        {"folder", "(указана папка, а не файл)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CableFile file;
        EXPECT_TRUE(vertanum::testing::ReturnsWithoutWaitingOn(
            dir.Path("fifo"), [&] { file = LoadCableFile(dir.Path(c.name)); }));
        ASSERT_EQ(file.problems.size(), 1u);
        EXPECT_EQ(file.problems[0], dir.Path(c.name) + ": файл кабелей не читается " + c.says);
    }
}

TEST(CableDefinition, AFileTheUserMayNotReadIsSaidSoInRussian) {
    if (::geteuid() != 0) GTEST_SKIP() << "reading as another user needs root";
    vertanum::testing::TempFolder dir;
    ::chmod(dir.Path("").c_str(), 0755);
    const std::string path = dir.Write("cables.conf", "[ftdi]\n");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(4321) != 0 || ::setuid(4321) != 0) ::_exit(1);
        const CableFile file = LoadCableFile(path);
        const std::string problem = file.problems.empty() ? "" : file.problems[0];
        [[maybe_unused]] const ssize_t n = ::write(said[1], problem.data(), problem.size());
        ::_exit(0);
    }
    ::close(said[1]);
    std::string problem;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) problem.append(buffer, n);
    ::close(said[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(problem, path +
                           ": файл кабелей не читается (нет прав доступа): проверьте права на "
                           "файл (chmod u+r).");
}

// What a line says is quoted as a short, escaped prefix, and a file of many wrong lines lists
// twenty of them and counts the rest.
TEST(CableDefinition, ProblemsQuoteShortEscapedPrefixesAndAreCounted) {
    const std::string hostile = std::string("\x1b[2J\0\xff", 6) + std::string(10'000'000, 'x');
    const CableFile quoted = ParseCableFile("[" + hostile + "]\n[ftdi]\n" + hostile +
                                                " = 1\n"
                                                "[ftdi]\nSCK = " +
                                                hostile + "\n",
                                            "f");
    ASSERT_EQ(quoted.problems.size(), 3u);
    for (const std::string& problem : quoted.problems) {
        EXPECT_NE(problem.find("\\x1B[2J\\x00\\xFF"), std::string::npos) << problem.substr(0, 200);
        EXPECT_LT(problem.size(), 300u);
        for (const char c : problem) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    }
    std::string many;
    for (int i = 0; i < 200'000; ++i) many += "[spi]\n";
    const CableFile counted = ParseCableFile(many, "f");
    ASSERT_EQ(counted.problems.size(), 21u);
    EXPECT_EQ(counted.problems[19].rfind("f, строка 20: ", 0), 0u) << counted.problems[19];
    EXPECT_EQ(counted.problems[20],
              "f: ещё ошибок: 199980 (не показаны; исправьте показанные и проверьте снова).");
}

// A cable's and a chip's name go into keys, listings and messages: they must be printable and
// short, or the section is left out.
TEST(CableDefinition, ANameThatIsNotPrintableOrTooLongLeavesItsSectionOut) {
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"[gpio A\x1b[2J]\nchip = 0\npreset = raspberry-pi\n", "имя раздела «A\\x1B[2J» содержит"},
        {"[gpio " + std::string(65, 'n') + "]\nchip = 0\npreset = raspberry-pi\n",
         "длиннее 64 символов"},
        {"[gpio A]\nchip = gpio\x07"
         "chip0\npreset = raspberry-pi\n",
         "имя микросхемы «gpio\\x07chip0»"},
        {"[ftdi A\xff]\n", "содержит непечатаемые символы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CableFile file = ParseCableFile(c.text, "f");
        ASSERT_EQ(file.problems.size(), 1u);
        EXPECT_NE(file.problems[0].find(c.says), std::string::npos) << file.problems[0];
        EXPECT_TRUE(file.Gpio().empty());
        EXPECT_EQ(file.FtdiWiring("A\xff"), CableDefinition::Ft232rIspWiring());
    }
    EXPECT_TRUE(ParseCableFile(
                    "[gpio " + std::string(64, 'n') + "]\nchip = 0\npreset = raspberry-pi\n", "f")
                    .problems.empty());
}
