#include "hardware/cable_ports.hpp"

#include <gtest/gtest.h>

#include "hardware/ftdi_backend.hpp"
#include "hardware/gpio_backend.hpp"

using namespace vertanum::hardware;

namespace {

// One kind of cable with `count` ports named "<kind> <n>"; remembers its selections.
class Kind : public PortBackend {
  public:
    Kind(std::string name, std::int16_t count, std::vector<std::string>& log)
        : name_(std::move(name)), count_(count), log_(log) {}
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::int16_t PortCount() override { return count_; }
    void SelectPort(std::uint8_t number) override {
        selected_ = number;
        log_.push_back(name_ + " select " + std::to_string(number));
    }
    std::uint16_t BaseAddress() override { return name_ == "lpt" ? 0x378 : 0; }
    void Init() override {}
    void SetPin(std::uint8_t pin, bool level) override {
        log_.push_back(name_ + " " + std::to_string(selected_) + " pin " + std::to_string(pin) +
                       (level ? "=1" : "=0"));
    }
    bool GetPin(std::uint8_t) override { return name_ == "usb"; }
    std::vector<std::string> Problems() const override { return {name_ + " problem"}; }
    void LetGo() override { log_.push_back(name_ + " let go"); }
    std::string PortName() override {
        return name_ == "lpt" ? "" : name_ + " " + std::to_string(selected_);
    }
    std::string PortKey() override {
        return name_ == "lpt" ? "" : name_ + ":" + std::to_string(selected_);
    }

  private:
    std::string name_;
    std::int16_t count_;
    std::vector<std::string>& log_;
    bool open_ = false;
    std::uint8_t selected_ = 0;
};

}  // namespace

TEST(CablePorts, NumbersParallelPortsFirstThenTheOtherKindsAndNamesEach) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<PortBackend>> kinds;
    kinds.push_back(std::make_unique<Kind>("lpt", 1, log));
    kinds.push_back(std::make_unique<Kind>("gpio", 0, log));
    kinds.push_back(std::make_unique<Kind>("usb", 2, log));
    ScopedPortLibrary binding(
        std::make_unique<CablePorts>(std::move(kinds), std::vector<std::string>{"file problem"}));
    ASSERT_TRUE(OpenTVicPort());
    ASSERT_EQ(GetLPTNumPorts(), 3);
    const auto ports = ListPorts();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].name, "Порт 0378H");
    EXPECT_EQ(ports[0].key, "lpt:0378");
    EXPECT_EQ(ports[1].name, "usb 1");
    EXPECT_EQ(ports[2].key, "usb:2");
    EXPECT_EQ(FindPort("usb:2"), 3);
    EXPECT_EQ(FindPort("usb:3"), 0);
    EXPECT_EQ(PortProblems(), (std::vector<std::string>{"file problem", "lpt problem",
                                                        "gpio problem", "usb problem"}));

    log.clear();
    SetLPTNumber(3);
    SetPin(kPinSck, true);
    EXPECT_TRUE(GetPin(kPinMiso)) << "the USB kind answers";
    // The other kinds let go of whatever they held; the pins go to the selected one only.
    EXPECT_EQ(log, (std::vector<std::string>{"lpt select 0", "gpio select 0", "usb select 2",
                                             "usb 2 pin 6=1"}));
    SetLPTNumber(9);
    log.clear();
    SetPin(kPinSck, false);
    EXPECT_FALSE(GetPin(kPinMiso));
    EXPECT_TRUE(log.empty()) << "no port selected: nothing reached";
}

// The build machine has the libraries (their headers come with them): every call is found by
// name, and a search on a machine without such devices finds none and does not fail.
TEST(CablePorts, TheRealLibrariesBindEveryCall) {
    const auto gpio = MakeLibgpiodLibrary();
    EXPECT_EQ(gpio->Unavailable(), "");
    GpioChipInfo info;
    EXPECT_LT(gpio->OpenChip("vertanum-no-such-chip", info), 0);
    const auto usb = MakeLibftdiLibrary();
    EXPECT_EQ(usb->Unavailable(), "");
    std::vector<std::string> problems;
    for (const auto& device : usb->List(problems)) {
        EXPECT_TRUE(device.product == kFt232rProduct || device.product == kFt232hProduct);
    }
}
