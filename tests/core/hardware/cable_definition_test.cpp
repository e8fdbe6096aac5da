#include "hardware/cable_definition.hpp"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ParseCableFile("", "x").FtdiWiring("ANY"), CableDefinition::LptWiring());
}

TEST(CableDefinition, AWrongSectionIsLeftOutAndSaidWhere) {
    struct Case {
        const char* text;
        const char* said;
    } cases[] = {
        {"[gpio A]\nSCK = 11\n", "не указан chip"},
        {"[gpio A]\nchip = 0\nSKC = 11\n", "строка 3: неизвестный ключ «SKC»"},
        {"[gpio A]\nchip = 0\nSCK = eleven\n", "«eleven»"},
        {"[gpio A]\nchip = 0\nSCK = 11 inverse\n", "«11 inverse»"},
        {"[gpio A]\nchip = 0\nSCK = 2\n", "линия 2 назначена дважды"},
        {"[ftdi]\nSCK = 8\n", "только линии 0–7"},
        {"[spi]\n", "неизвестный раздел «spi»"},
        {"SCK = 1\n", "вне раздела"},
        {"[gpio A\n", "не закрыт"},
        {"[ftdi]\nSCK 4\n", "КЛЮЧ = ЗНАЧЕНИЕ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CableFile file = ParseCableFile(std::string(c.text) + "[gpio B]\nchip = 1\n", "f");
        ASSERT_EQ(file.problems.size(), 1u);
        EXPECT_NE(file.problems[0].find(c.said), std::string::npos) << file.problems[0];
        EXPECT_EQ(file.problems[0].rfind("f, строка ", 0), 0u) << file.problems[0];
        // The good section after it is still taken.
        ASSERT_EQ(file.Gpio().size(), 1u);
        EXPECT_EQ(file.Gpio().back().name, "B");
        EXPECT_EQ(file.FtdiWiring(""), CableDefinition::LptWiring());
    }
}
