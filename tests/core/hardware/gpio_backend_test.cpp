#include "hardware/gpio_backend.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>

#include "hardware/clock.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/spi.hpp"

using namespace vertanum::hardware;

namespace {

// Stands in for libgpiod and the chips behind it. Inputs answer what `input` says of their
// line (1 when nothing is said: a pulled-up line); `loop` wires an input to an output line.
struct FakeChips {
    std::map<std::string, GpioChipInfo> chips;  // as the user names them
    std::map<std::string, int> open_errors;
    std::set<unsigned> busy;
    std::map<unsigned, int> input;
    std::map<unsigned, unsigned> loop;  // input line -> the output line it follows
    std::map<unsigned, bool> outputs;   // the level each output line is at
    std::vector<std::string> calls;
    std::set<unsigned> held;
    bool unavailable = false;
};

class FakeGpio : public GpioLibrary {
  public:
    explicit FakeGpio(FakeChips& chips) : c_(chips) {}
    std::string Unavailable() const override {
        return c_.unavailable ? "Библиотека libgpiod.so.2 не найдена." : "";
    }
    int OpenChip(const std::string& chip, GpioChipInfo& info) override {
        if (auto e = c_.open_errors.find(chip); e != c_.open_errors.end()) return -e->second;
        auto it = c_.chips.find(chip);
        if (it == c_.chips.end()) return -ENOENT;
        info = it->second;
        c_.calls.push_back("open " + chip);
        return 7;
    }
    void CloseChip(int chip) override { c_.calls.push_back("close " + std::to_string(chip)); }
    int RequestLine(int chip, unsigned offset, bool output, bool level) override {
        EXPECT_EQ(chip, 7);
        if (c_.busy.count(offset)) return -EBUSY;
        c_.held.insert(offset);
        c_.calls.push_back(std::string(output ? "out " : "in ") + std::to_string(offset) +
                           (output ? (level ? "=1" : "=0") : ""));
        if (output) c_.outputs[offset] = level;
        return static_cast<int>(100 + offset);
    }
    void ReleaseLine(int line) override {
        c_.held.erase(static_cast<unsigned>(line - 100));
        c_.calls.push_back("release " + std::to_string(line - 100));
    }
    int SetValue(int line, bool level) override {
        const auto offset = static_cast<unsigned>(line - 100);
        EXPECT_TRUE(c_.held.count(offset)) << "a line written that is not held";
        c_.outputs[offset] = level;
        c_.calls.push_back("set " + std::to_string(offset) + (level ? "=1" : "=0"));
        return 0;
    }
    int GetValue(int line) override {
        const auto offset = static_cast<unsigned>(line - 100);
        EXPECT_TRUE(c_.held.count(offset)) << "a line read that is not held";
        if (auto l = c_.loop.find(offset); l != c_.loop.end()) return c_.outputs[l->second];
        auto it = c_.input.find(offset);
        return it == c_.input.end() ? 1 : it->second;
    }

  private:
    FakeChips& c_;
};

// A board on gpiochip0 with the lines of a small single-board computer: outputs 17, 27, 11, 10,
// 25 (RESET through an inverting transistor), inputs 9, 22, 23.
CableEntry Board(std::string name = "Макет") {
    CableEntry cable;
    cable.kind = CableEntry::Kind::Gpio;
    cable.name = std::move(name);
    cable.chip = "gpiochip0";
    cable.wiring.Of(CableLine::LoopDrive1) = {17, false};
    cable.wiring.Of(CableLine::LoopDrive2) = {27, false};
    cable.wiring.Of(CableLine::Sck) = {11, false};
    cable.wiring.Of(CableLine::Mosi) = {10, false};
    cable.wiring.Of(CableLine::Reset) = {25, true};
    cable.wiring.Of(CableLine::Miso) = {9, false};
    cable.wiring.Of(CableLine::LoopSense1) = {22, false};
    cable.wiring.Of(CableLine::LoopSense2) = {23, false};
    return cable;
}

FakeChips BoardChips() {
    FakeChips chips;
    chips.chips["gpiochip0"] = {"gpiochip0", "pinctrl-bcm2711", 58};
    return chips;
}

std::vector<std::string> Without(std::vector<std::string> calls, const std::string& prefix) {
    std::erase_if(calls, [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return calls;
}

}  // namespace

TEST(GpioCable, LinesAreRequestedOnFirstUseWithTheLevelsSetBefore) {
    FakeChips chips = BoardChips();
    GpioBackend cable({Board()}, std::make_unique<FakeGpio>(chips));
    ASSERT_TRUE(cable.Open());
    ASSERT_EQ(cable.PortCount(), 1);
    cable.SelectPort(1);
    EXPECT_EQ(cable.PortName(), "GPIO «Макет» (gpiochip0 [pinctrl-bcm2711])");
    EXPECT_EQ(cable.PortKey(), "gpio:Макет");
    EXPECT_TRUE(chips.held.empty()) << "selecting requests no line";
    cable.SetPin(kPinReset, true);  // the inverted RESET: the line goes low
    EXPECT_EQ(Without(chips.calls, "open"),
              (std::vector<std::string>{"out 17=0", "out 27=0", "out 11=0", "out 10=0", "out 25=0",
                                        "in 9", "in 22", "in 23"}));
    cable.LetGo();
    EXPECT_TRUE(chips.held.empty()) << "LetGo gives every line back";
    chips.calls.clear();
    cable.SetPin(kPinSck, true);
    EXPECT_EQ(chips.calls.size(), 8u) << "the next use requests the lines afresh";
    EXPECT_EQ(chips.outputs[11], true);
    EXPECT_EQ(chips.outputs[25], false) << "RESET kept its level while let go";
}

TEST(GpioCable, EveryPinChangeIsOneLineWrite) {
    FakeChips chips = BoardChips();
    GpioBackend cable({Board()}, std::make_unique<FakeGpio>(chips));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinSck, false);  // requests the lines
    chips.calls.clear();
    struct Case {
        std::uint8_t pin;
        bool level;
        const char* call;  // nullptr: no write
    } cases[] = {
        {kPinSck, true, "set 11=1"},
        {kPinMosi, true, "set 10=1"},
        {kPinReset, true, "set 25=0"},
        {kPinReset, false, "set 25=1"},
        {kPinLoopDrive1, true, "set 17=1"},
        {kPinLoopDrive2, false, "set 27=0"},
        {4, true, nullptr},
        {5, false, nullptr},
        {8, true, nullptr},
        {kPinMiso, true, nullptr},
        {1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pin));
        chips.calls.clear();
        cable.SetPin(c.pin, c.level);
        EXPECT_EQ(chips.calls,
                  c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        // An output pin answers the level the program drives, wired or not.
        if (c.pin >= 2 && c.pin <= 9) {
            EXPECT_EQ(cable.GetPin(c.pin), c.level);
        }
    }
}

TEST(GpioCable, InputsReadThroughTheirWiring) {
    struct Case {
        std::uint8_t pin;
        unsigned line;
        bool inverted;
        int value;
        bool level;
    } cases[] = {
        {kPinMiso, 9, false, 1, true},       {kPinMiso, 9, false, 0, false},
        {kPinMiso, 9, true, 1, false},       {kPinLoopSense1, 22, false, 0, false},
        {kPinLoopSense2, 23, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pin));
        FakeChips chips = BoardChips();
        chips.input[c.line] = c.value;
        CableEntry board = Board();
        board.wiring.Of(*LineOfPin(c.pin)).inverted = c.inverted;
        GpioBackend cable({board}, std::make_unique<FakeGpio>(chips));
        cable.Open();
        cable.SelectPort(1);
        EXPECT_EQ(cable.GetPin(c.pin), c.level);
    }
}

// The cable check, exactly as it runs on a parallel port, finds the loop-back of a board and
// misses it when the board has none; a board defined without loop-back lines passes it.
TEST(GpioCable, TheCableCheckRunsUnchanged) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    struct Case {
        const char* name;
        bool looped;
        bool wired;
        std::int32_t result;
    } cases[] = {
        {"loop-back wired", true, true, kCablePresent},
        {"loop-back missing", false, true, kCableSenseHigh},
        {"no loop-back lines defined", false, false, kCablePresent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChips chips = BoardChips();
        if (c.looped) chips.loop = {{22, 17}, {23, 27}};
        CableEntry board = Board();
        if (!c.wired) {
            for (CableLine l : {CableLine::LoopDrive1, CableLine::LoopDrive2, CableLine::LoopSense1,
                                CableLine::LoopSense2}) {
                board.wiring.Of(l) = {};
            }
        }
        ScopedPortLibrary binding(std::make_unique<GpioBackend>(std::vector<CableEntry>{board},
                                                                std::make_unique<FakeGpio>(chips)));
        OpenTVicPort();
        SetLPTNumber(1);
        EXPECT_EQ(CableCheck(), c.result);
    }
}

TEST(GpioCable, TheLinkWritesAByteAsOnTheParallelPort) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    FakeChips chips = BoardChips();
    ScopedPortLibrary binding(std::make_unique<GpioBackend>(std::vector<CableEntry>{Board()},
                                                            std::make_unique<FakeGpio>(chips)));
    OpenTVicPort();
    SetLPTNumber(1);
    SetPin(kPinSck, false);
    chips.calls.clear();
    TSPI spi;
    spi.WriteByte(0xAC);
    std::vector<std::string> expected;
    for (int bit : {1, 0, 1, 0, 1, 1, 0, 0}) {
        expected.push_back(bit ? "set 10=1" : "set 10=0");
        expected.push_back("set 11=1");
        expected.push_back("set 11=0");
    }
    EXPECT_EQ(chips.calls, expected);
    chips.input[9] = 0;
    EXPECT_EQ(spi.ReadByte(), 0x00);
    chips.input[9] = 1;
    EXPECT_EQ(spi.ReadByte(), 0xFF);
}

TEST(GpioCable, ChipsThatCannotBeUsedAreLeftOutAndExplained) {
    struct Case {
        const char* name;
        std::string chip;
        int error;
        unsigned lines;
        const char* said;
    } cases[] = {
        {"no such chip", "gpiochip9", 0, 58, "не найдена"},
        {"no access", "gpiochip0", EACCES, 58, "usermod -aG gpio"},
        {"too few lines", "gpiochip0", 0, 16, "нет линии 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChips chips = BoardChips();
        chips.chips["gpiochip0"].lines = c.lines;
        if (c.error != 0) chips.open_errors[c.chip] = c.error;
        CableEntry board = Board();
        board.chip = c.chip;
        GpioBackend cable({board, Board("Второй")}, std::make_unique<FakeGpio>(chips));
        cable.Open();
        EXPECT_EQ(cable.PortCount(), c.error != 0 || c.lines < 58 ? 0 : 1);
        ASSERT_FALSE(cable.Problems().empty());
        EXPECT_NE(cable.Problems()[0].find("«Макет»"), std::string::npos) << cable.Problems()[0];
        EXPECT_NE(cable.Problems()[0].find(c.said), std::string::npos) << cable.Problems()[0];
    }
    FakeChips chips = BoardChips();
    chips.unavailable = true;
    GpioBackend without({Board()}, std::make_unique<FakeGpio>(chips));
    without.Open();
    EXPECT_EQ(without.PortCount(), 0);
    ASSERT_EQ(without.Problems().size(), 1u);
    EXPECT_NE(without.Problems()[0].find("libgpiod"), std::string::npos);
}

TEST(GpioCable, ALineHeldByAnotherProgramRefusesTheCableUntilLetGo) {
    FakeChips chips = BoardChips();
    chips.busy = {9};
    GpioBackend cable({Board()}, std::make_unique<FakeGpio>(chips));
    cable.Open();
    cable.SelectPort(1);
    cable.SetPin(kPinSck, true);
    EXPECT_TRUE(chips.held.empty()) << "the lines it got are given back";
    ASSERT_EQ(cable.Problems().size(), 1u);
    EXPECT_NE(cable.Problems()[0].find("линию 9 (MISO)"), std::string::npos) << cable.Problems()[0];
    EXPECT_NE(cable.Problems()[0].find("другая программа"), std::string::npos);
    chips.calls.clear();
    cable.SetPin(kPinSck, false);
    EXPECT_TRUE(chips.calls.empty()) << "a refused cable is not asked again at every pin";
    chips.busy.clear();
    cable.LetGo();
    cable.SetPin(kPinSck, true);
    EXPECT_EQ(chips.held.size(), 8u);
    EXPECT_TRUE(cable.Problems().empty());
}
