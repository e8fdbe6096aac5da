#include "hardware/gpio_backend.hpp"

#include <gpiod.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hardware/shared_library.hpp"

namespace vertanum::hardware {

namespace {

// libgpiod 1.6 (Debian's libgpiod2), bound by name; the headers give the types.
class Libgpiod : public GpioLibrary {
  public:
    Libgpiod() : library_({"libgpiod.so.2", "libgpiod.so"}) {
        bool bound = library_.Loaded();
        bound = library_.Bind(chip_open_lookup_, "gpiod_chip_open_lookup") && bound;
        bound = library_.Bind(chip_close_, "gpiod_chip_close") && bound;
        bound = library_.Bind(chip_name_, "gpiod_chip_name") && bound;
        bound = library_.Bind(chip_label_, "gpiod_chip_label") && bound;
        bound = library_.Bind(chip_num_lines_, "gpiod_chip_num_lines") && bound;
        bound = library_.Bind(chip_get_line_, "gpiod_chip_get_line") && bound;
        bound = library_.Bind(request_output_, "gpiod_line_request_output") && bound;
        bound = library_.Bind(request_input_, "gpiod_line_request_input") && bound;
        bound = library_.Bind(line_release_, "gpiod_line_release") && bound;
        bound = library_.Bind(set_value_, "gpiod_line_set_value") && bound;
        bound = library_.Bind(get_value_, "gpiod_line_get_value") && bound;
        if (!bound) {
            unavailable_ = "Библиотека " + library_.Name() +
                           " не найдена: установите пакет libgpiod2 (sudo apt install libgpiod2).";
        }
    }
    ~Libgpiod() override {
        for (gpiod_line* line : lines_) {
            if (line != nullptr) line_release_(line);
        }
        for (gpiod_chip* chip : chips_) {
            if (chip != nullptr) chip_close_(chip);
        }
    }

    std::string Unavailable() const override { return unavailable_; }

    int OpenChip(const std::string& name, GpioChipInfo& info) override {
        if (!unavailable_.empty()) return -ENOSYS;
        errno = 0;
        gpiod_chip* chip = chip_open_lookup_(name.c_str());
        if (chip == nullptr) return errno != 0 ? -errno : -ENODEV;
        info.name = chip_name_(chip);
        info.label = chip_label_(chip);
        info.lines = chip_num_lines_(chip);
        chips_.push_back(chip);
        return static_cast<int>(chips_.size() - 1);
    }
    void CloseChip(int chip) override {
        if (chip < 0 || chip >= static_cast<int>(chips_.size())) return;
        gpiod_chip*& held = chips_[static_cast<std::size_t>(chip)];
        if (held != nullptr) chip_close_(held);
        held = nullptr;
    }
    int RequestLine(int chip, unsigned offset, bool output, bool level) override {
        if (chip < 0 || chip >= static_cast<int>(chips_.size())) return -EINVAL;
        errno = 0;
        gpiod_line* line = chip_get_line_(chips_[static_cast<std::size_t>(chip)], offset);
        if (line == nullptr) return errno != 0 ? -errno : -EINVAL;
        const int result = output ? request_output_(line, kGpioConsumer, level ? 1 : 0)
                                  : request_input_(line, kGpioConsumer);
        if (result != 0) return errno != 0 ? -errno : -EBUSY;
        lines_.push_back(line);
        return static_cast<int>(lines_.size() - 1);
    }
    void ReleaseLine(int line) override {
        if (gpiod_line** held = Line(line); held != nullptr && *held != nullptr) {
            line_release_(*held);
            *held = nullptr;
        }
    }
    int SetValue(int line, bool level) override {
        gpiod_line** held = Line(line);
        if (held == nullptr || *held == nullptr) return -EINVAL;
        return set_value_(*held, level ? 1 : 0) == 0 ? 0 : -errno;
    }
    int GetValue(int line) override {
        gpiod_line** held = Line(line);
        if (held == nullptr || *held == nullptr) return -EINVAL;
        const int value = get_value_(*held);
        return value >= 0 ? value : -errno;
    }

  private:
    gpiod_line** Line(int line) {
        if (line < 0 || line >= static_cast<int>(lines_.size())) return nullptr;
        return &lines_[static_cast<std::size_t>(line)];
    }

    SharedLibrary library_;
    std::string unavailable_;
    std::vector<gpiod_chip*> chips_;
    std::vector<gpiod_line*> lines_;
    decltype(&gpiod_chip_open_lookup) chip_open_lookup_ = nullptr;
    decltype(&gpiod_chip_close) chip_close_ = nullptr;
    decltype(&gpiod_chip_name) chip_name_ = nullptr;
    decltype(&gpiod_chip_label) chip_label_ = nullptr;
    decltype(&gpiod_chip_num_lines) chip_num_lines_ = nullptr;
    decltype(&gpiod_chip_get_line) chip_get_line_ = nullptr;
    decltype(&gpiod_line_request_output) request_output_ = nullptr;
    decltype(&gpiod_line_request_input) request_input_ = nullptr;
    decltype(&gpiod_line_release) line_release_ = nullptr;
    decltype(&gpiod_line_set_value) set_value_ = nullptr;
    decltype(&gpiod_line_get_value) get_value_ = nullptr;
};

std::string ChipProblem(const CableEntry& cable, int error) {
    const std::string start = "GPIO-кабель «" + cable.name + "»: микросхема " + cable.chip;
    if (error == EACCES || error == EPERM) {
        return start +
               " недоступна: добавьте пользователя в группу владельца /dev/gpiochip* (обычно gpio: "
               "sudo usermod -aG gpio $USER) и войдите в систему заново.";
    }
    if (error == ENOENT || error == ENODEV) return start + " не найдена.";
    return start + " не открывается: " + std::strerror(error) + ".";
}

}  // namespace

std::unique_ptr<GpioLibrary> MakeLibgpiodLibrary() {
    return std::make_unique<Libgpiod>();
}

GpioBackend::GpioBackend(std::vector<CableEntry> cables, std::unique_ptr<GpioLibrary> library)
    : cables_(std::move(cables)), library_(std::move(library)) {}

GpioBackend::~GpioBackend() {
    Close();
}

bool GpioBackend::Open() {
    if (open_) return true;
    problems_.clear();
    open_ = true;
    if (cables_.empty()) return true;
    if (const std::string why = library_->Unavailable(); !why.empty()) {
        problems_.push_back(why);
        return true;
    }
    for (const CableEntry& cable : cables_) {
        Port port;
        port.cable = cable;
        port.handles.fill(-1);
        port.chip = library_->OpenChip(cable.chip, port.info);
        if (port.chip < 0) {
            problems_.push_back(ChipProblem(cable, -port.chip));
            continue;
        }
        std::string beyond;
        for (const LineWiring& wiring : cable.wiring.lines) {
            if (wiring.line && *wiring.line >= port.info.lines) {
                beyond = std::to_string(*wiring.line);
                break;
            }
        }
        if (!beyond.empty()) {
            problems_.push_back("GPIO-кабель «" + cable.name + "»: у микросхемы " + port.info.name +
                                " нет линии " + beyond + " (линий " +
                                std::to_string(port.info.lines) + ").");
            library_->CloseChip(port.chip);
            continue;
        }
        ports_.push_back(std::move(port));
    }
    return true;
}

void GpioBackend::Release() {
    if (claimed_ >= 0) {
        for (int& handle : ports_[static_cast<std::size_t>(claimed_)].handles) {
            if (handle >= 0) library_->ReleaseLine(handle);
            handle = -1;
        }
    }
    claimed_ = -1;
}

void GpioBackend::LetGo() {
    Release();
    claim_refused_ = false;
}

void GpioBackend::Close() {
    Release();
    for (const Port& port : ports_) library_->CloseChip(port.chip);
    ports_.clear();
    selected_ = -1;
    open_ = false;
}

void GpioBackend::SelectPort(std::uint8_t number) {
    const int index = static_cast<int>(number) - 1;
    if (index == claimed_ && index >= 0) return;
    Release();
    claim_refused_ = false;
    selected_ = (index >= 0 && index < static_cast<int>(ports_.size())) ? index : -1;
}

std::string GpioBackend::PortName() {
    if (selected_ < 0) return {};
    const Port& port = ports_[static_cast<std::size_t>(selected_)];
    std::string name = "GPIO «" + port.cable.name + "» (" + port.info.name;
    if (!port.info.label.empty()) name += " [" + port.info.label + "]";
    return name + ")";
}

std::string GpioBackend::PortKey() {
    if (selected_ < 0) return {};
    return "gpio:" + ports_[static_cast<std::size_t>(selected_)].cable.name;
}

void GpioBackend::SetProblem(const Port& port, const std::string& text) {
    const std::string prefix = "GPIO-кабель «" + port.cable.name + "» ";
    problems_.erase(
        std::remove_if(problems_.begin(), problems_.end(),
                       [&](const std::string& problem) { return problem.rfind(prefix, 0) == 0; }),
        problems_.end());
    if (!text.empty()) problems_.push_back(prefix + text);
}

GpioBackend::Port* GpioBackend::Claimed() {
    if (selected_ < 0) return nullptr;
    Port& port = ports_[static_cast<std::size_t>(selected_)];
    if (claimed_ == selected_) return &port;
    if (claim_refused_) return nullptr;
    for (std::size_t i = 0; i < kCableLineCount; ++i) {
        const auto line = static_cast<CableLine>(i);
        const LineWiring& wiring = port.cable.wiring.Of(line);
        if (!wiring.line) continue;
        const bool output = IsOutputLine(line);
        // Outputs start at the levels the program set before the claim.
        const bool level = (((data_ >> (PinOfLine(line) - 2)) & 1u) != 0) != wiring.inverted;
        const int handle = library_->RequestLine(port.chip, *wiring.line, output, output && level);
        if (handle < 0) {
            for (int& held : port.handles) {
                if (held >= 0) library_->ReleaseLine(held);
                held = -1;
            }
            claim_refused_ = true;
            SetProblem(port, "не получил линию " + std::to_string(*wiring.line) + " (" +
                                 KeyOfLine(line) + "): " + std::strerror(-handle) +
                                 (-handle == EBUSY ? " — ею пользуется другая программа." : "."));
            return nullptr;
        }
        port.handles[i] = handle;
    }
    claimed_ = selected_;
    SetProblem(port, "");
    return &port;
}

void GpioBackend::SetPin(std::uint8_t pin, bool level) {
    if (pin < 2 || pin > 9) return;
    const auto mask = static_cast<std::uint8_t>(1u << (pin - 2));
    data_ = static_cast<std::uint8_t>(level ? (data_ | mask) : (data_ & ~mask));
    const bool was_claimed = claimed_ >= 0 && claimed_ == selected_;
    Port* port = Claimed();
    // A fresh request has put every output at its level already.
    if (port == nullptr || !was_claimed) return;
    const auto line = LineOfPin(pin);
    if (!line) return;
    const int handle = port->handles[static_cast<std::size_t>(*line)];
    if (handle < 0) return;
    library_->SetValue(handle, level != port->cable.wiring.Of(*line).inverted);
}

bool GpioBackend::GetPin(std::uint8_t pin) {
    if (pin >= 2 && pin <= 9) return ((data_ >> (pin - 2)) & 1u) != 0;
    const auto line = LineOfPin(pin);
    Port* port = Claimed();
    // Nothing drives an input that is not there: it reads high, as on a parallel port.
    if (port == nullptr || !line) return true;
    const LineWiring& wiring = port->cable.wiring.Of(*line);
    if (!wiring.line) {
        if (*line == CableLine::LoopSense1) return (data_ & 0x01u) != 0;
        if (*line == CableLine::LoopSense2) return (data_ & 0x02u) != 0;
        return true;
    }
    const int value = library_->GetValue(port->handles[static_cast<std::size_t>(*line)]);
    if (value < 0) return true;
    return (value != 0) != wiring.inverted;
}

}  // namespace vertanum::hardware
