#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hardware/cable_definition.hpp"
#include "hardware/port_access.hpp"

namespace vertanum::hardware {

struct GpioChipInfo {
    std::string name;   // "gpiochip0"
    std::string label;  // "pinctrl-bcm2711"
    unsigned lines = 0;
};

// The few calls of the GPIO character device library the GPIO cable makes, so that it can be
// tried without a board. Handles are small numbers of the library's own; errors are minus errno.
class GpioLibrary {
  public:
    virtual ~GpioLibrary() = default;
    // Why the library cannot be used at all; empty when it can.
    virtual std::string Unavailable() const = 0;
    // "libgpiod 1.x" or "libgpiod 2.x".
    virtual std::string Version() const { return "libgpiod"; }
    // The chip as the user names it: a path, a name, a label or a number.
    virtual int OpenChip(const std::string& chip, GpioChipInfo& info) = 0;
    virtual void CloseChip(int chip) = 0;
    // One line of an open chip, as an output at `level` or as an input (pulled up where the
    // kernel offers it).
    virtual int RequestLine(int chip, unsigned offset, bool output, bool level) = 0;
    // Turns the line into an input and gives it back.
    virtual void ReleaseLine(int line) = 0;
    virtual int SetValue(int line, bool level) = 0;
    // 0 or 1, or minus errno.
    virtual int GetValue(int line) = 0;
};

// The C functions of libgpiod 1.x (libgpiod.so.2) the cable calls, declared here so that the
// build needs neither version's header; each is the function of the same name.
namespace gpiod1 {
struct Chip;
struct Line;
inline constexpr int kRequestFlagBiasPullUp = 1 << 5;  // GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_UP
struct Api {
    Chip* (*chip_open_lookup)(const char*) = nullptr;
    void (*chip_close)(Chip*) = nullptr;
    const char* (*chip_name)(Chip*) = nullptr;
    const char* (*chip_label)(Chip*) = nullptr;
    unsigned (*chip_num_lines)(Chip*) = nullptr;
    Line* (*chip_get_line)(Chip*, unsigned) = nullptr;
    int (*line_request_output)(Line*, const char*, int) = nullptr;
    int (*line_request_input_flags)(Line*, const char*, int) = nullptr;
    void (*line_release)(Line*) = nullptr;
    int (*line_set_value)(Line*, int) = nullptr;
    int (*line_get_value)(Line*) = nullptr;
};
}  // namespace gpiod1

// The same for libgpiod 2.x (libgpiod.so.3): chips opened by path, lines requested through line
// settings, a line config and a request config.
namespace gpiod2 {
struct Chip;
struct ChipInfo;
struct LineSettings;
struct LineConfig;
struct RequestConfig;
struct LineRequest;
inline constexpr int kDirectionInput = 2;   // GPIOD_LINE_DIRECTION_INPUT
inline constexpr int kDirectionOutput = 3;  // GPIOD_LINE_DIRECTION_OUTPUT
inline constexpr int kBiasPullUp = 4;       // GPIOD_LINE_BIAS_PULL_UP
struct Api {
    Chip* (*chip_open)(const char*) = nullptr;
    void (*chip_close)(Chip*) = nullptr;
    ChipInfo* (*chip_get_info)(Chip*) = nullptr;
    void (*chip_info_free)(ChipInfo*) = nullptr;
    const char* (*chip_info_get_name)(ChipInfo*) = nullptr;
    const char* (*chip_info_get_label)(ChipInfo*) = nullptr;
    std::size_t (*chip_info_get_num_lines)(ChipInfo*) = nullptr;
    LineSettings* (*line_settings_new)() = nullptr;
    void (*line_settings_free)(LineSettings*) = nullptr;
    int (*line_settings_set_direction)(LineSettings*, int) = nullptr;
    int (*line_settings_set_bias)(LineSettings*, int) = nullptr;
    int (*line_settings_set_output_value)(LineSettings*, int) = nullptr;
    LineConfig* (*line_config_new)() = nullptr;
    void (*line_config_free)(LineConfig*) = nullptr;
    int (*line_config_add_line_settings)(LineConfig*, const unsigned*, std::size_t,
                                         LineSettings*) = nullptr;
    RequestConfig* (*request_config_new)() = nullptr;
    void (*request_config_free)(RequestConfig*) = nullptr;
    void (*request_config_set_consumer)(RequestConfig*, const char*) = nullptr;
    LineRequest* (*chip_request_lines)(Chip*, RequestConfig*, LineConfig*) = nullptr;
    void (*line_request_release)(LineRequest*) = nullptr;
    int (*line_request_set_value)(LineRequest*, unsigned, int) = nullptr;
    int (*line_request_get_value)(LineRequest*, unsigned) = nullptr;
    int (*line_request_reconfigure_lines)(LineRequest*, LineConfig*) = nullptr;
};
}  // namespace gpiod2

// The cable's calls made of either version's functions (the tests give their own).
std::unique_ptr<GpioLibrary> MakeGpiodV1Library(const gpiod1::Api& api);
std::unique_ptr<GpioLibrary> MakeGpiodV2Library(const gpiod2::Api& api);

// libgpiod opened at run time: 2.x when libgpiod.so.3 is there, else 1.x.
std::unique_ptr<GpioLibrary> MakeLibgpiodLibrary();

// The consumer name the lines carry while the cable holds them (gpioinfo shows it).
inline constexpr const char* kGpioConsumer = "vertanum";

// The GPIO cables of the user's cable file, one port each. Like a parallel port, a cable's lines
// are requested the first time its pins are used and given back by LetGo; every SetPin is one
// line write, so every sequence runs on it unchanged. A loop-back sense line wired nowhere
// answers the level of its drive line: a board without the loop-back passes the cable check.
class GpioBackend : public PortBackend {
  public:
    GpioBackend(std::vector<CableEntry> cables, std::unique_ptr<GpioLibrary> library);
    ~GpioBackend() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::int16_t PortCount() override { return static_cast<std::int16_t>(ports_.size()); }
    void SelectPort(std::uint8_t number) override;
    std::uint16_t BaseAddress() override { return 0; }
    void Init() override {}
    void SetPin(std::uint8_t pin, bool level) override;
    bool GetPin(std::uint8_t pin) override;
    std::vector<std::string> Problems() const override { return problems_; }
    std::string SelectedPortProblem() override;
    void LetGo() override;
    std::string PortName() override;
    std::string PortKey() override;
    std::string PortDescription() override;

  private:
    struct Port {
        CableEntry cable;
        GpioChipInfo info;
        int chip = -1;
        std::array<int, kCableLineCount> handles{};  // -1 while not requested
    };
    Port* Claimed();
    void Release();
    void SetProblem(const Port& port, const std::string& text);

    std::vector<CableEntry> cables_;
    std::unique_ptr<GpioLibrary> library_;
    bool open_ = false;
    std::vector<Port> ports_;
    std::vector<std::string> problems_;
    int selected_ = -1;
    int claimed_ = -1;
    bool claim_refused_ = false;
    std::uint8_t data_ = 0;  // what the program drives on pins 2 to 9, bit 0 for pin 2
};

}  // namespace vertanum::hardware
