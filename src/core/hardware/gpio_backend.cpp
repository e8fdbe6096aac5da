#include "hardware/gpio_backend.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hardware/shared_library.hpp"

namespace vertanum::hardware {

namespace {

// Handles are places in a list of the library's own objects.
template <typename Object>
class Handles {
  public:
    int Add(Object object) {
        items_.push_back(object);
        return static_cast<int>(items_.size() - 1);
    }
    Object* At(int handle) {
        if (handle < 0 || handle >= static_cast<int>(items_.size())) return nullptr;
        Object* held = &items_[static_cast<std::size_t>(handle)];
        return held->valid ? held : nullptr;
    }
    std::vector<Object>& All() { return items_; }

  private:
    std::vector<Object> items_;
};

int ErrnoOr(int fallback) {
    return errno != 0 ? -errno : -fallback;
}

// libgpiod 1.x: a line object per line, requested on its own.
class GpiodV1 : public GpioLibrary {
  public:
    explicit GpiodV1(const gpiod1::Api& api) : api_(api) {}
    std::string Version() const override { return "libgpiod 1.x (libgpiod.so.2)"; }
    ~GpiodV1() override {
        for (auto& line : lines_.All()) {
            if (line.valid) api_.line_release(line.line);
        }
        for (auto& chip : chips_.All()) {
            if (chip.valid) api_.chip_close(chip.chip);
        }
    }
    std::string Unavailable() const override { return {}; }
    int OpenChip(const std::string& name, GpioChipInfo& info) override {
        errno = 0;
        gpiod1::Chip* chip = api_.chip_open_lookup(name.c_str());
        if (chip == nullptr) return ErrnoOr(ENODEV);
        info.name = api_.chip_name(chip);
        info.label = api_.chip_label(chip);
        info.lines = api_.chip_num_lines(chip);
        return chips_.Add({chip, true});
    }
    void CloseChip(int handle) override {
        if (auto* chip = chips_.At(handle)) {
            api_.chip_close(chip->chip);
            chip->valid = false;
        }
    }
    int RequestLine(int chip_handle, unsigned offset, bool output, bool level) override {
        auto* chip = chips_.At(chip_handle);
        if (chip == nullptr) return -EINVAL;
        errno = 0;
        gpiod1::Line* line = api_.chip_get_line(chip->chip, offset);
        if (line == nullptr) return ErrnoOr(EINVAL);
        errno = 0;
        int result = 0;
        if (output) {
            result = api_.line_request_output(line, kGpioConsumer, level ? 1 : 0);
        } else {
            result =
                api_.line_request_input_flags(line, kGpioConsumer, gpiod1::kRequestFlagBiasPullUp);
            // A kernel older than 5.5 has no bias: the input without it.
            if (result != 0 && errno != EBUSY) {
                errno = 0;
                result = api_.line_request_input_flags(line, kGpioConsumer, 0);
            }
        }
        if (result != 0) return ErrnoOr(EBUSY);
        return lines_.Add({line, true, chip_handle, offset, output});
    }
    void ReleaseLine(int handle) override {
        auto* line = lines_.At(handle);
        if (line == nullptr) return;
        api_.line_release(line->line);
        if (line->output) {
            // Given back as an input: nothing stays driven.
            if (api_.line_request_input_flags(line->line, kGpioConsumer, 0) == 0) {
                api_.line_release(line->line);
            }
        }
        line->valid = false;
    }
    int SetValue(int handle, bool level) override {
        auto* line = lines_.At(handle);
        if (line == nullptr) return -EINVAL;
        errno = 0;
        return api_.line_set_value(line->line, level ? 1 : 0) == 0 ? 0 : ErrnoOr(EIO);
    }
    int GetValue(int handle) override {
        auto* line = lines_.At(handle);
        if (line == nullptr) return -EINVAL;
        errno = 0;
        const int value = api_.line_get_value(line->line);
        return value >= 0 ? value : ErrnoOr(EIO);
    }

  private:
    struct ChipSlot {
        gpiod1::Chip* chip;
        bool valid;
    };
    struct LineSlot {
        gpiod1::Line* line;
        bool valid;
        int chip;
        unsigned offset;
        bool output;
    };
    gpiod1::Api api_;
    Handles<ChipSlot> chips_;
    Handles<LineSlot> lines_;
};

// libgpiod 2.x: chips by path; a request per line, made of line settings in a line config.
class GpiodV2 : public GpioLibrary {
  public:
    explicit GpiodV2(const gpiod2::Api& api) : api_(api) {}
    std::string Version() const override { return "libgpiod 2.x (libgpiod.so.3)"; }
    ~GpiodV2() override {
        for (auto& line : lines_.All()) {
            if (line.valid) api_.line_request_release(line.request);
        }
        for (auto& chip : chips_.All()) {
            if (chip.valid) api_.chip_close(chip.chip);
        }
    }
    std::string Unavailable() const override { return {}; }
    int OpenChip(const std::string& name, GpioChipInfo& info) override {
        // 2.x opens by path only: a name or a number is a path under /dev, a label is looked
        // for among the chips there.
        const bool number = !name.empty() && name.find_first_not_of("0123456789") == npos;
        std::string path = name.starts_with('/')          ? name
                           : number                       ? "/dev/gpiochip" + name
                           : name.starts_with("gpiochip") ? "/dev/" + name
                                                          : std::string();
        if (!path.empty()) return Open(path, info, nullptr);
        int first_error = -ENOENT;
        for (int n = 0; n < 64; ++n) {
            const int result = Open("/dev/gpiochip" + std::to_string(n), info, &name);
            if (result >= 0) return result;
            if (result != -ENOENT && first_error == -ENOENT) first_error = result;
        }
        return first_error == -ENOENT ? -ENODEV : first_error;
    }
    void CloseChip(int handle) override {
        if (auto* chip = chips_.At(handle)) {
            api_.chip_close(chip->chip);
            chip->valid = false;
        }
    }
    int RequestLine(int chip_handle, unsigned offset, bool output, bool level) override {
        auto* chip = chips_.At(chip_handle);
        if (chip == nullptr) return -EINVAL;
        errno = 0;
        gpiod2::LineRequest* request = Request(chip->chip, offset, output, level, true);
        if (request == nullptr && !output && errno != EBUSY) {
            // A kernel without bias refuses the pull-up: the input without it.
            errno = 0;
            request = Request(chip->chip, offset, output, level, false);
        }
        if (request == nullptr) return ErrnoOr(EBUSY);
        return lines_.Add({request, true, offset, output});
    }
    void ReleaseLine(int handle) override {
        auto* line = lines_.At(handle);
        if (line == nullptr) return;
        if (line->output) {
            // Made an input before it is given back: nothing stays driven.
            if (LineConfig config = Config(line->offset, false, false, false); config.config) {
                api_.line_request_reconfigure_lines(line->request, config.config);
                api_.line_config_free(config.config);
            }
        }
        api_.line_request_release(line->request);
        line->valid = false;
    }
    int SetValue(int handle, bool level) override {
        auto* line = lines_.At(handle);
        if (line == nullptr) return -EINVAL;
        errno = 0;
        return api_.line_request_set_value(line->request, line->offset, level ? 1 : 0) == 0
                   ? 0
                   : ErrnoOr(EIO);
    }
    int GetValue(int handle) override {
        auto* line = lines_.At(handle);
        if (line == nullptr) return -EINVAL;
        errno = 0;
        const int value = api_.line_request_get_value(line->request, line->offset);
        return value >= 0 ? value : ErrnoOr(EIO);
    }

  private:
    static constexpr auto npos = std::string::npos;
    struct ChipSlot {
        gpiod2::Chip* chip;
        bool valid;
    };
    struct LineSlot {
        gpiod2::LineRequest* request;
        bool valid;
        unsigned offset;
        bool output;
    };
    struct LineConfig {
        gpiod2::LineConfig* config = nullptr;
    };

    int Open(const std::string& path, GpioChipInfo& info, const std::string* label) {
        errno = 0;
        gpiod2::Chip* chip = api_.chip_open(path.c_str());
        if (chip == nullptr) return ErrnoOr(ENODEV);
        gpiod2::ChipInfo* chip_info = api_.chip_get_info(chip);
        if (chip_info == nullptr) {
            api_.chip_close(chip);
            return -EIO;
        }
        info.name = api_.chip_info_get_name(chip_info);
        info.label = api_.chip_info_get_label(chip_info);
        info.lines = static_cast<unsigned>(api_.chip_info_get_num_lines(chip_info));
        api_.chip_info_free(chip_info);
        if (label != nullptr && info.label != *label) {
            api_.chip_close(chip);
            return -ENOENT;
        }
        return chips_.Add({chip, true});
    }

    LineConfig Config(unsigned offset, bool output, bool level, bool pull_up) {
        LineConfig made;
        gpiod2::LineSettings* settings = api_.line_settings_new();
        if (settings == nullptr) return made;
        bool fine = api_.line_settings_set_direction(
                        settings, output ? gpiod2::kDirectionOutput : gpiod2::kDirectionInput) == 0;
        if (output)
            fine = fine && api_.line_settings_set_output_value(settings, level ? 1 : 0) == 0;
        if (pull_up) fine = fine && api_.line_settings_set_bias(settings, gpiod2::kBiasPullUp) == 0;
        gpiod2::LineConfig* config = fine ? api_.line_config_new() : nullptr;
        if (config != nullptr &&
            api_.line_config_add_line_settings(config, &offset, 1, settings) != 0) {
            api_.line_config_free(config);
            config = nullptr;
        }
        api_.line_settings_free(settings);
        made.config = config;
        return made;
    }

    gpiod2::LineRequest* Request(gpiod2::Chip* chip, unsigned offset, bool output, bool level,
                                 bool pull_up) {
        LineConfig config = Config(offset, output, level, !output && pull_up);
        if (config.config == nullptr) return nullptr;
        gpiod2::RequestConfig* request_config = api_.request_config_new();
        gpiod2::LineRequest* request = nullptr;
        if (request_config != nullptr) {
            api_.request_config_set_consumer(request_config, kGpioConsumer);
            request = api_.chip_request_lines(chip, request_config, config.config);
            const int saved = errno;
            api_.request_config_free(request_config);
            errno = saved;
        }
        const int saved = errno;
        api_.line_config_free(config.config);
        errno = saved;
        return request;
    }

    gpiod2::Api api_;
    Handles<ChipSlot> chips_;
    Handles<LineSlot> lines_;
};

// Neither library: the reason, with the package to install.
class MissingGpiod : public GpioLibrary {
  public:
    explicit MissingGpiod(std::string why) : why_(std::move(why)) {}
    std::string Unavailable() const override { return why_; }
    int OpenChip(const std::string&, GpioChipInfo&) override { return -ENOSYS; }
    void CloseChip(int) override {}
    int RequestLine(int, unsigned, bool, bool) override { return -ENOSYS; }
    void ReleaseLine(int) override {}
    int SetValue(int, bool) override { return -ENOSYS; }
    int GetValue(int) override { return -ENOSYS; }

  private:
    std::string why_;
};

// The library stays loaded as long as the calls made of it.
template <typename Calls>
class Loaded : public Calls {
  public:
    template <typename Api>
    Loaded(std::unique_ptr<SharedLibrary> library, const Api& api)
        : Calls(api), library_(std::move(library)) {}

  private:
    std::unique_ptr<SharedLibrary> library_;
};

constexpr const char* kGpioAccessAdvice =
    "его дает пользователю за этим компьютером правило udev пакета, другому — местное правило udev "
    "(руководство, раздел 8, «Доступ обычного пользователя»); в Raspberry Pi OS — группа gpio: "
    "sudo usermod -aG gpio $USER и новый вход в систему";

std::string ChipProblem(const CableEntry& cable, int error) {
    const std::string start = "GPIO-кабель «" + cable.name + "»: микросхема " + cable.chip;
    if (error == EACCES || error == EPERM) {
        return start + " недоступна: нет доступа — " + kGpioAccessAdvice + ".";
    }
    if (error == ENOENT || error == ENODEV) {
        return start +
               " не найдена: проверьте chip = … в файле кабелей (список микросхем: "
               "gpiodetect).";
    }
    return start + " не открывается: " + std::strerror(error) + ".";
}

}  // namespace

std::unique_ptr<GpioLibrary> MakeGpiodV1Library(const gpiod1::Api& api) {
    return std::make_unique<GpiodV1>(api);
}

std::unique_ptr<GpioLibrary> MakeGpiodV2Library(const gpiod2::Api& api) {
    return std::make_unique<GpiodV2>(api);
}

std::unique_ptr<GpioLibrary> MakeLibgpiodLibrary() {
    if (auto v2 =
            std::make_unique<SharedLibrary>(std::initializer_list<const char*>{"libgpiod.so.3"});
        v2->Loaded()) {
        gpiod2::Api api;
        const SharedLibrary& l = *v2;
        bool bound = l.Bind(api.chip_open, "gpiod_chip_open");
        bound = l.Bind(api.chip_close, "gpiod_chip_close") && bound;
        bound = l.Bind(api.chip_get_info, "gpiod_chip_get_info") && bound;
        bound = l.Bind(api.chip_info_free, "gpiod_chip_info_free") && bound;
        bound = l.Bind(api.chip_info_get_name, "gpiod_chip_info_get_name") && bound;
        bound = l.Bind(api.chip_info_get_label, "gpiod_chip_info_get_label") && bound;
        bound = l.Bind(api.chip_info_get_num_lines, "gpiod_chip_info_get_num_lines") && bound;
        bound = l.Bind(api.line_settings_new, "gpiod_line_settings_new") && bound;
        bound = l.Bind(api.line_settings_free, "gpiod_line_settings_free") && bound;
        bound =
            l.Bind(api.line_settings_set_direction, "gpiod_line_settings_set_direction") && bound;
        bound = l.Bind(api.line_settings_set_bias, "gpiod_line_settings_set_bias") && bound;
        bound =
            l.Bind(api.line_settings_set_output_value, "gpiod_line_settings_set_output_value") &&
            bound;
        bound = l.Bind(api.line_config_new, "gpiod_line_config_new") && bound;
        bound = l.Bind(api.line_config_free, "gpiod_line_config_free") && bound;
        bound = l.Bind(api.line_config_add_line_settings, "gpiod_line_config_add_line_settings") &&
                bound;
        bound = l.Bind(api.request_config_new, "gpiod_request_config_new") && bound;
        bound = l.Bind(api.request_config_free, "gpiod_request_config_free") && bound;
        bound =
            l.Bind(api.request_config_set_consumer, "gpiod_request_config_set_consumer") && bound;
        bound = l.Bind(api.chip_request_lines, "gpiod_chip_request_lines") && bound;
        bound = l.Bind(api.line_request_release, "gpiod_line_request_release") && bound;
        bound = l.Bind(api.line_request_set_value, "gpiod_line_request_set_value") && bound;
        bound = l.Bind(api.line_request_get_value, "gpiod_line_request_get_value") && bound;
        bound =
            l.Bind(api.line_request_reconfigure_lines, "gpiod_line_request_reconfigure_lines") &&
            bound;
        if (bound) return std::make_unique<Loaded<GpiodV2>>(std::move(v2), api);
        return std::make_unique<MissingGpiod>(
            "Библиотека libgpiod.so.3 не той версии (нужна 2.x): обновите пакет libgpiod3.");
    }
    if (auto v1 =
            std::make_unique<SharedLibrary>(std::initializer_list<const char*>{"libgpiod.so.2"});
        v1->Loaded()) {
        gpiod1::Api api;
        const SharedLibrary& l = *v1;
        bool bound = l.Bind(api.chip_open_lookup, "gpiod_chip_open_lookup");
        bound = l.Bind(api.chip_close, "gpiod_chip_close") && bound;
        bound = l.Bind(api.chip_name, "gpiod_chip_name") && bound;
        bound = l.Bind(api.chip_label, "gpiod_chip_label") && bound;
        bound = l.Bind(api.chip_num_lines, "gpiod_chip_num_lines") && bound;
        bound = l.Bind(api.chip_get_line, "gpiod_chip_get_line") && bound;
        bound = l.Bind(api.line_request_output, "gpiod_line_request_output") && bound;
        bound = l.Bind(api.line_request_input_flags, "gpiod_line_request_input_flags") && bound;
        bound = l.Bind(api.line_release, "gpiod_line_release") && bound;
        bound = l.Bind(api.line_set_value, "gpiod_line_set_value") && bound;
        bound = l.Bind(api.line_get_value, "gpiod_line_get_value") && bound;
        if (bound) return std::make_unique<Loaded<GpiodV1>>(std::move(v1), api);
        return std::make_unique<MissingGpiod>(
            "Библиотека libgpiod.so.2 не той версии (нужна 1.x): обновите пакет libgpiod2.");
    }
    return std::make_unique<MissingGpiod>(
        "Библиотека libgpiod не найдена: установите пакет libgpiod3 (sudo apt install libgpiod3; в "
        "Debian 12 и Raspberry Pi OS на его основе — libgpiod2).");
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

std::string GpioBackend::PortDescription() {
    if (selected_ < 0) return {};
    const Port& port = ports_[static_cast<std::size_t>(selected_)];
    std::string text = library_->Version() + ", " + port.info.name;
    if (!port.info.label.empty()) text += " [" + port.info.label + "]";
    return text + ", линии по одной (полупериод SCK задает программа)";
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
            const std::string which =
                "линия " + std::to_string(*wiring.line) + " (" + KeyOfLine(line) + ")";
            SetProblem(port, -handle == EBUSY
                                 ? which +
                                       " занята другой программой: закройте её (gpioinfo "
                                       "покажет, кем) и повторите."
                             : -handle == EACCES || -handle == EPERM
                                 ? which + ": нет доступа — " + kGpioAccessAdvice + "."
                                 : which + " не выдается: " + std::strerror(-handle) + ".");
            return nullptr;
        }
        port.handles[i] = handle;
    }
    claimed_ = selected_;
    SetProblem(port, "");
    return &port;
}

std::string GpioBackend::SelectedPortProblem() {
    if (selected_ < 0) return "GPIO-кабель не выбран: выберите его в окне выбора порта.";
    if (Claimed() != nullptr) return {};
    const std::string prefix =
        "GPIO-кабель «" + ports_[static_cast<std::size_t>(selected_)].cable.name + "» ";
    for (const auto& problem : problems_) {
        if (problem.rfind(prefix, 0) == 0) return problem;
    }
    return prefix + "не отвечает.";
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
    if (const int error =
            library_->SetValue(handle, level != port->cable.wiring.Of(*line).inverted);
        error < 0) {
        // A line that no longer takes a level: nothing more is driven, and the user is told.
        SetProblem(*port, std::string("линия ") + KeyOfLine(*line) + " не переключается: " +
                              std::strerror(-error) + ". Проверьте плату и повторите.");
        Release();
        claim_refused_ = true;
    }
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
