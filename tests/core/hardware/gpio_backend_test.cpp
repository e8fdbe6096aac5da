#include "hardware/gpio_backend.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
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
    EXPECT_NE(cable.Problems()[0].find("линия 9 (MISO)"), std::string::npos) << cable.Problems()[0];
    EXPECT_NE(cable.Problems()[0].find("занята другой программой"), std::string::npos);
    chips.calls.clear();
    cable.SetPin(kPinSck, false);
    EXPECT_TRUE(chips.calls.empty()) << "a refused cable is not asked again at every pin";
    chips.busy.clear();
    cable.LetGo();
    cable.SetPin(kPinSck, true);
    EXPECT_EQ(chips.held.size(), 8u);
    EXPECT_TRUE(cable.Problems().empty());
}

// The GPIO character device as the kernel keeps it, behind fakes of both libgpiod APIs: each
// line is free or requested (by a consumer), an input (perhaps pulled up) or an output at a level.
namespace {

struct KernelLine {
    bool requested = false;
    std::string consumer;
    bool output = false;
    bool pulled_up = false;
    int value = 0;
};

struct Kernel {
    std::map<unsigned, KernelLine> lines;
    bool bias_supported = true;
    bool writes_fail = false;  // the board's lines stopped taking levels
    int requests = 0;
    int chips_open = 0;
};
Kernel* g_kernel = nullptr;

int KernelRequest(unsigned offset, const char* consumer, bool output, bool pull_up, int value) {
    KernelLine& line = g_kernel->lines[offset];
    if (line.requested) {
        errno = EBUSY;
        return -1;
    }
    if (pull_up && !g_kernel->bias_supported) {
        errno = EINVAL;
        return -1;
    }
    line = {true, consumer, output, pull_up, output ? value : (pull_up ? 1 : 0)};
    ++g_kernel->requests;
    return 0;
}

void Free(unsigned offset) {
    g_kernel->lines[offset].requested = false;
    g_kernel->lines[offset].consumer.clear();
}

// libgpiod 1.x: line objects stand for their offsets.
namespace v1 {
gpiod1::Line* AsLine(unsigned offset) {
    return reinterpret_cast<gpiod1::Line*>(static_cast<std::uintptr_t>(offset + 1));
}
unsigned Offset(gpiod1::Line* line) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(line) - 1);
}
gpiod1::Api Api() {
    gpiod1::Api api;
    api.chip_open_lookup = [](const char* name) -> gpiod1::Chip* {
        if (std::string(name) != "gpiochip0") {
            errno = ENOENT;
            return nullptr;
        }
        ++g_kernel->chips_open;
        return reinterpret_cast<gpiod1::Chip*>(g_kernel);
    };
    api.chip_close = [](gpiod1::Chip*) { --g_kernel->chips_open; };
    api.chip_name = [](gpiod1::Chip*) { return "gpiochip0"; };
    api.chip_label = [](gpiod1::Chip*) { return "pinctrl-bcm2711"; };
    api.chip_num_lines = [](gpiod1::Chip*) { return 58u; };
    api.chip_get_line = [](gpiod1::Chip*, unsigned offset) { return AsLine(offset); };
    api.line_request_output = [](gpiod1::Line* line, const char* consumer, int value) {
        return KernelRequest(Offset(line), consumer, true, false, value);
    };
    api.line_request_input_flags = [](gpiod1::Line* line, const char* consumer, int flags) {
        return KernelRequest(Offset(line), consumer, false,
                             (flags & gpiod1::kRequestFlagBiasPullUp) != 0, 0);
    };
    api.line_release = [](gpiod1::Line* line) { Free(Offset(line)); };
    api.line_set_value = [](gpiod1::Line* line, int value) {
        KernelLine& held = g_kernel->lines[Offset(line)];
        if (!held.requested || !held.output || g_kernel->writes_fail) {
            errno = EPERM;
            return -1;
        }
        held.value = value;
        return 0;
    };
    api.line_get_value = [](gpiod1::Line* line) { return g_kernel->lines[Offset(line)].value; };
    return api;
}
}  // namespace v1

// libgpiod 2.x: settings, configs and requests are objects of their own, freed by the caller.
namespace v2 {
struct Settings {
    int direction = 1;  // as is
    int bias = 1;
    int value = 0;
};
struct Config {
    std::map<unsigned, Settings> lines;
};
struct RequestConfig {
    std::string consumer;
};
struct Request {
    std::vector<unsigned> offsets;
};
std::set<void*> g_live;  // objects made and not yet freed

template <typename T>
T* Make() {
    T* made = new T();
    g_live.insert(made);
    return made;
}
template <typename T>
void Drop(T* object) {
    EXPECT_EQ(g_live.erase(object), 1u) << "freed twice or never made";
    delete object;
}

gpiod2::Api Api() {
    gpiod2::Api api;
    api.chip_open = [](const char* path) -> gpiod2::Chip* {
        if (std::string(path) != "/dev/gpiochip0") {
            errno = ENOENT;
            return nullptr;
        }
        ++g_kernel->chips_open;
        return reinterpret_cast<gpiod2::Chip*>(g_kernel);
    };
    api.chip_close = [](gpiod2::Chip*) { --g_kernel->chips_open; };
    api.chip_get_info = [](gpiod2::Chip*) {
        return reinterpret_cast<gpiod2::ChipInfo*>(Make<int>());
    };
    api.chip_info_free = [](gpiod2::ChipInfo* info) { Drop(reinterpret_cast<int*>(info)); };
    api.chip_info_get_name = [](gpiod2::ChipInfo*) { return "gpiochip0"; };
    api.chip_info_get_label = [](gpiod2::ChipInfo*) { return "pinctrl-bcm2711"; };
    api.chip_info_get_num_lines = [](gpiod2::ChipInfo*) { return std::size_t{58}; };
    api.line_settings_new = [] {
        return reinterpret_cast<gpiod2::LineSettings*>(Make<Settings>());
    };
    api.line_settings_free = [](gpiod2::LineSettings* s) { Drop(reinterpret_cast<Settings*>(s)); };
    api.line_settings_set_direction = [](gpiod2::LineSettings* s, int direction) {
        reinterpret_cast<Settings*>(s)->direction = direction;
        return 0;
    };
    api.line_settings_set_bias = [](gpiod2::LineSettings* s, int bias) {
        reinterpret_cast<Settings*>(s)->bias = bias;
        return 0;
    };
    api.line_settings_set_output_value = [](gpiod2::LineSettings* s, int value) {
        reinterpret_cast<Settings*>(s)->value = value;
        return 0;
    };
    api.line_config_new = [] { return reinterpret_cast<gpiod2::LineConfig*>(Make<Config>()); };
    api.line_config_free = [](gpiod2::LineConfig* c) { Drop(reinterpret_cast<Config*>(c)); };
    api.line_config_add_line_settings = [](gpiod2::LineConfig* c, const unsigned* offsets,
                                           std::size_t count, gpiod2::LineSettings* s) {
        // The settings are copied: the caller may free them at once.
        for (std::size_t i = 0; i < count; ++i) {
            reinterpret_cast<Config*>(c)->lines[offsets[i]] = *reinterpret_cast<Settings*>(s);
        }
        return 0;
    };
    api.request_config_new = [] {
        return reinterpret_cast<gpiod2::RequestConfig*>(Make<RequestConfig>());
    };
    api.request_config_free = [](gpiod2::RequestConfig* r) {
        Drop(reinterpret_cast<RequestConfig*>(r));
    };
    api.request_config_set_consumer = [](gpiod2::RequestConfig* r, const char* consumer) {
        reinterpret_cast<RequestConfig*>(r)->consumer = consumer;
    };
    api.chip_request_lines = [](gpiod2::Chip*, gpiod2::RequestConfig* r,
                                gpiod2::LineConfig* c) -> gpiod2::LineRequest* {
        const auto& config = *reinterpret_cast<Config*>(c);
        auto* request = Make<Request>();
        for (const auto& [offset, s] : config.lines) {
            if (KernelRequest(offset, reinterpret_cast<RequestConfig*>(r)->consumer.c_str(),
                              s.direction == gpiod2::kDirectionOutput,
                              s.bias == gpiod2::kBiasPullUp, s.value) != 0) {
                for (unsigned held : request->offsets) Free(held);
                const int saved = errno;
                Drop(request);
                errno = saved;
                return nullptr;
            }
            request->offsets.push_back(offset);
        }
        return reinterpret_cast<gpiod2::LineRequest*>(request);
    };
    api.line_request_release = [](gpiod2::LineRequest* r) {
        auto* request = reinterpret_cast<Request*>(r);
        for (unsigned offset : request->offsets) Free(offset);
        Drop(request);
    };
    api.line_request_set_value = [](gpiod2::LineRequest*, unsigned offset, int value) {
        KernelLine& held = g_kernel->lines[offset];
        if (!held.output || g_kernel->writes_fail) {
            errno = EPERM;
            return -1;
        }
        held.value = value;
        return 0;
    };
    api.line_request_get_value = [](gpiod2::LineRequest*, unsigned offset) {
        return g_kernel->lines[offset].value;
    };
    api.line_request_reconfigure_lines = [](gpiod2::LineRequest*, gpiod2::LineConfig* c) {
        for (const auto& [offset, s] : reinterpret_cast<Config*>(c)->lines) {
            KernelLine& held = g_kernel->lines[offset];
            held.output = s.direction == gpiod2::kDirectionOutput;
            held.pulled_up = s.bias == gpiod2::kBiasPullUp;
        }
        return 0;
    };
    return api;
}
}  // namespace v2

struct Version {
    const char* name;
    std::function<std::unique_ptr<GpioLibrary>()> make;
};

std::vector<Version> Versions() {
    return {{"libgpiod 1", [] { return MakeGpiodV1Library(v1::Api()); }},
            {"libgpiod 2", [] { return MakeGpiodV2Library(v2::Api()); }}};
}

// A cable file that names only the four lines the link needs.
CableEntry FourLines() {
    CableEntry cable;
    cable.name = "Pi";
    cable.chip = "gpiochip0";
    cable.wiring = {};
    cable.wiring.Of(CableLine::Sck) = {11, false};
    cable.wiring.Of(CableLine::Mosi) = {10, false};
    cable.wiring.Of(CableLine::Miso) = {9, false};
    cable.wiring.Of(CableLine::Reset) = {25, false};
    return cable;
}

}  // namespace

// Through either library: only the named lines are requested, outputs at the levels set before,
// the input pulled up; after the run every line is an input again and free.
TEST(GpioLibraries, BothVersionsRequestOnlyTheNamedLinesAndGiveThemBackAsInputs) {
    for (const Version& version : Versions()) {
        SCOPED_TRACE(version.name);
        Kernel kernel;
        g_kernel = &kernel;
        {
            GpioBackend cable({FourLines()}, version.make());
            ASSERT_TRUE(cable.Open());
            ASSERT_EQ(cable.PortCount(), 1);
            cable.SelectPort(1);
            cable.SetPin(kPinReset, true);
            EXPECT_EQ(kernel.requests, 4) << "SCK, MOSI, MISO and RESET, nothing else";
            EXPECT_TRUE(kernel.lines[25].output);
            EXPECT_EQ(kernel.lines[25].value, 1);
            EXPECT_EQ(kernel.lines[25].consumer, kGpioConsumer);
            EXPECT_FALSE(kernel.lines[9].output);
            EXPECT_TRUE(kernel.lines[9].pulled_up);
            EXPECT_TRUE(cable.GetPin(kPinMiso)) << "the pull-up reads high";
            cable.SetPin(kPinSck, true);
            EXPECT_EQ(kernel.lines[11].value, 1);
            cable.LetGo();
            for (unsigned offset : {9u, 10u, 11u, 25u}) {
                EXPECT_FALSE(kernel.lines[offset].requested) << offset;
                EXPECT_FALSE(kernel.lines[offset].output) << offset;
            }
        }
        EXPECT_EQ(kernel.chips_open, 0);
        EXPECT_TRUE(v2::g_live.empty()) << "an object of libgpiod 2 never freed";
    }
    g_kernel = nullptr;
}

// A line another program holds: the cable says so, in those words; a kernel without bias still
// gives the input, without its pull-up.
TEST(GpioLibraries, ABusyLineIsSaidAndAKernelWithoutBiasStillGivesTheInput) {
    for (const Version& version : Versions()) {
        SCOPED_TRACE(version.name);
        Kernel kernel;
        g_kernel = &kernel;
        kernel.lines[10] = {true, "spidev", true, false, 0};
        {
            GpioBackend cable({FourLines()}, version.make());
            cable.Open();
            cable.SelectPort(1);
            EXPECT_NE(cable.SelectedPortProblem().find("занята другой программой"),
                      std::string::npos)
                << cable.SelectedPortProblem();
            EXPECT_FALSE(kernel.lines[11].requested) << "what was taken is given back";
        }
        kernel.lines[10] = {};
        kernel.bias_supported = false;
        {
            GpioBackend cable({FourLines()}, version.make());
            cable.Open();
            cable.SelectPort(1);
            EXPECT_EQ(cable.SelectedPortProblem(), "");
            EXPECT_TRUE(kernel.lines[9].requested);
            EXPECT_FALSE(kernel.lines[9].pulled_up);
        }
        EXPECT_TRUE(v2::g_live.empty());
    }
    g_kernel = nullptr;
}

// A line write that fails is not ignored: the cable says so and lets go of every line.
TEST(GpioLibraries, AFailedWriteIsSaidAndTheLinesAreGivenBack) {
    for (const Version& version : Versions()) {
        SCOPED_TRACE(version.name);
        Kernel kernel;
        g_kernel = &kernel;
        {
            GpioBackend cable({FourLines()}, version.make());
            cable.Open();
            cable.SelectPort(1);
            cable.SetPin(kPinReset, true);
            kernel.writes_fail = true;
            cable.SetPin(kPinSck, true);
            ASSERT_EQ(cable.Problems().size(), 1u);
            EXPECT_NE(cable.Problems()[0].find("линия SCK не переключается"), std::string::npos)
                << cable.Problems()[0];
            for (unsigned offset : {9u, 10u, 11u, 25u}) {
                EXPECT_FALSE(kernel.lines[offset].requested) << offset;
            }
            EXPECT_NE(cable.SelectedPortProblem(), "");
        }
        EXPECT_TRUE(v2::g_live.empty());
    }
    g_kernel = nullptr;
}
