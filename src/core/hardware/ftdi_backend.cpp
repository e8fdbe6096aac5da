#include "hardware/ftdi_backend.hpp"

#include <ftdi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>

#include "hardware/shared_library.hpp"

namespace vertanum::hardware {

namespace {

constexpr const char* kUdevAdvice =
    "добавьте правило udev для FTDI (см. руководство, раздел о кабелях USB и GPIO) и подключите "
    "кабель заново";

const char* ChipName(std::uint16_t product) {
    return product == kFt232hProduct ? "FT232H" : "FT232R";
}

// libftdi 1.5 (Debian's libftdi1-2), bound by name; the headers give the types.
class Libftdi : public FtdiLibrary {
  public:
    Libftdi() : library_({"libftdi1.so.2", "libftdi1.so"}) {
        bool bound = library_.Loaded();
        bound = library_.Bind(new_, "ftdi_new") && bound;
        bound = library_.Bind(free_, "ftdi_free") && bound;
        bound = library_.Bind(find_all_, "ftdi_usb_find_all") && bound;
        bound = library_.Bind(list_free_, "ftdi_list_free") && bound;
        bound = library_.Bind(get_strings_, "ftdi_usb_get_strings") && bound;
        bound = library_.Bind(open_desc_, "ftdi_usb_open_desc") && bound;
        bound = library_.Bind(open_desc_index_, "ftdi_usb_open_desc_index") && bound;
        bound = library_.Bind(close_, "ftdi_usb_close") && bound;
        bound = library_.Bind(set_bitmode_, "ftdi_set_bitmode") && bound;
        bound = library_.Bind(set_baudrate_, "ftdi_set_baudrate") && bound;
        bound = library_.Bind(set_latency_, "ftdi_set_latency_timer") && bound;
        bound = library_.Bind(flush_, "ftdi_tcioflush") && bound;
        bound = library_.Bind(write_, "ftdi_write_data") && bound;
        bound = library_.Bind(read_, "ftdi_read_data") && bound;
        bound = library_.Bind(error_string_, "ftdi_get_error_string") && bound;
        if (!bound) {
            unavailable_ =
                "Библиотека " + library_.Name() +
                " не найдена: установите пакет libftdi1-2 (sudo apt install libftdi1-2).";
        }
    }
    ~Libftdi() override { Close(); }

    std::string Unavailable() const override { return unavailable_; }

    std::vector<FtdiDeviceInfo> List(std::vector<std::string>& problems) override {
        std::vector<FtdiDeviceInfo> found;
        if (!unavailable_.empty()) return found;
        ftdi_context* context = new_();
        if (context == nullptr) return found;
        for (const std::uint16_t product : {kFt232rProduct, kFt232hProduct}) {
            ftdi_device_list* list = nullptr;
            if (find_all_(context, &list, kFtdiVendor, product) > 0) {
                unsigned index = 0;
                for (ftdi_device_list* item = list; item != nullptr; item = item->next, ++index) {
                    char description[128] = {};
                    char serial[128] = {};
                    if (get_strings_(context, item->dev, nullptr, 0, description,
                                     sizeof description, serial, sizeof serial) < 0) {
                        problems.push_back(std::string("Кабель USB ") + ChipName(product) +
                                           " найден, но недоступен: " + kUdevAdvice + ".");
                        continue;
                    }
                    found.push_back({product, serial, description, index});
                }
            }
            if (list != nullptr) list_free_(&list);
        }
        free_(context);
        return found;
    }

    int Open(const FtdiDeviceInfo& device, std::uint8_t outputs) override {
        Close();
        if (!unavailable_.empty()) return -ENOSYS;
        context_ = new_();
        if (context_ == nullptr) return -ENOMEM;
        const int opened =
            device.serial.empty()
                ? open_desc_index_(context_, kFtdiVendor, device.product, nullptr, nullptr,
                                   device.index)
                : open_desc_(context_, kFtdiVendor, device.product, nullptr, device.serial.c_str());
        if (opened < 0) {
            error_ = error_string_(context_);
            free_(context_);
            context_ = nullptr;
            return opened == -3 ? -ENODEV : opened == -4 ? -EACCES : opened == -5 ? -EBUSY : -EIO;
        }
        usb_open_ = true;
        // The rate is set after the mode: libftdi treats it as the bit-bang rate only then.
        if (set_bitmode_(context_, outputs, BITMODE_SYNCBB) < 0 ||
            set_baudrate_(context_, FtdiRequestedRate(device.product)) < 0 ||
            set_latency_(context_, 1) < 0 || flush_(context_) < 0) {
            error_ = error_string_(context_);
            Close();
            return -EIO;
        }
        return 0;
    }

    void Close() override {
        if (context_ == nullptr) return;
        if (usb_open_) close_(context_);
        usb_open_ = false;
        free_(context_);
        context_ = nullptr;
    }

    int Transfer(std::span<const std::uint8_t> states, std::span<std::uint8_t> samples) override {
        if (context_ == nullptr) return -ENODEV;
        const int count = static_cast<int>(states.size());
        if (write_(context_, states.data(), count) != count) {
            error_ = error_string_(context_);
            return -EIO;
        }
        // The samples come back as the chip clocks the states out; a chip that stops answering
        // has come off.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        int got = 0;
        while (got < count) {
            const int read = read_(context_, samples.data() + got, count - got);
            if (read < 0) {
                error_ = error_string_(context_);
                return -EIO;
            }
            got += read;
            if (read == 0 && std::chrono::steady_clock::now() > deadline) return -ETIMEDOUT;
        }
        return 0;
    }

    std::string LastError() const override { return error_; }

  private:
    SharedLibrary library_;
    std::string unavailable_;
    std::string error_;
    ftdi_context* context_ = nullptr;
    bool usb_open_ = false;
    decltype(&ftdi_new) new_ = nullptr;
    decltype(&ftdi_free) free_ = nullptr;
    decltype(&ftdi_usb_find_all) find_all_ = nullptr;
    decltype(&ftdi_list_free) list_free_ = nullptr;
    decltype(&ftdi_usb_get_strings) get_strings_ = nullptr;
    decltype(&ftdi_usb_open_desc) open_desc_ = nullptr;
    decltype(&ftdi_usb_open_desc_index) open_desc_index_ = nullptr;
    decltype(&ftdi_usb_close) close_ = nullptr;
    decltype(&ftdi_set_bitmode) set_bitmode_ = nullptr;
    decltype(&ftdi_set_baudrate) set_baudrate_ = nullptr;
    decltype(&ftdi_set_latency_timer) set_latency_ = nullptr;
    decltype(&ftdi_tcioflush) flush_ = nullptr;
    decltype(&ftdi_write_data) write_ = nullptr;
    decltype(&ftdi_read_data) read_ = nullptr;
    decltype(&ftdi_get_error_string) error_string_ = nullptr;
};

std::string DeviceName(const FtdiDeviceInfo& device) {
    return std::string("USB ") + ChipName(device.product) + " " +
           (device.serial.empty() ? "(без серийного номера)" : device.serial);
}

}  // namespace

int FtdiRequestedRate(std::uint16_t product) {
    return product == kFt232hProduct ? kFtdiStatesPerSecond / 5 : kFtdiStatesPerSecond;
}

std::unique_ptr<FtdiLibrary> MakeLibftdiLibrary() {
    return std::make_unique<Libftdi>();
}

FtdiBackend::FtdiBackend(CableFile cables, std::unique_ptr<FtdiLibrary> library,
                         std::chrono::milliseconds rescan_after)
    : cables_(std::move(cables)), library_(std::move(library)), rescan_after_(rescan_after) {}

FtdiBackend::~FtdiBackend() {
    Close();
}

bool FtdiBackend::Open() {
    if (open_) return true;
    open_ = true;
    Scan();
    return true;
}

void FtdiBackend::Scan() {
    scanned_at_ = std::chrono::steady_clock::now();
    scan_problems_.clear();
    if (const std::string why = library_->Unavailable(); !why.empty()) {
        // Said once a search, so that a user whose USB cable is not listed learns why.
        scan_problems_.push_back(why);
        ports_.clear();
        selected_ = -1;
        return;
    }
    const std::string selected_key = selected_ >= 0 ? PortKey() : std::string();
    auto devices = library_->List(scan_problems_);
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        return std::tie(a.serial, a.product) < std::tie(b.serial, b.product);
    });
    ports_.clear();
    selected_ = -1;
    for (const auto& device : devices) {
        ports_.push_back({device, cables_.FtdiWiring(device.serial)});
    }
    // The device that was selected stays selected wherever it now stands.
    for (std::size_t i = 0; i < ports_.size() && !selected_key.empty(); ++i) {
        selected_ = static_cast<int>(i);
        if (PortKey() == selected_key) break;
        selected_ = -1;
    }
}

std::int16_t FtdiBackend::PortCount() {
    if (open_ && claimed_ < 0 && std::chrono::steady_clock::now() - scanned_at_ >= rescan_after_) {
        Scan();
    }
    return static_cast<std::int16_t>(ports_.size());
}

std::vector<std::string> FtdiBackend::Problems() const {
    std::vector<std::string> all = scan_problems_;
    all.insert(all.end(), claim_problems_.begin(), claim_problems_.end());
    return all;
}

void FtdiBackend::Release() {
    if (claimed_ >= 0) {
        if (!lost_) Flush();
        library_->Close();
    }
    claimed_ = -1;
    lost_ = false;
    queue_.clear();
    queue_ends_write_ = false;
}

void FtdiBackend::LetGo() {
    Release();
    claim_refused_ = false;
}

void FtdiBackend::Close() {
    Release();
    ports_.clear();
    selected_ = -1;
    open_ = false;
}

void FtdiBackend::SelectPort(std::uint8_t number) {
    const int index = static_cast<int>(number) - 1;
    if (index == claimed_ && index >= 0) return;
    Release();
    claim_refused_ = false;
    selected_ = (index >= 0 && index < static_cast<int>(ports_.size())) ? index : -1;
}

std::string FtdiBackend::PortName() {
    return selected_ >= 0 ? DeviceName(ports_[static_cast<std::size_t>(selected_)].device) : "";
}

std::string FtdiBackend::PortKey() {
    if (selected_ < 0) return {};
    const FtdiDeviceInfo& device = ports_[static_cast<std::size_t>(selected_)].device;
    if (!device.serial.empty()) return "ftdi:" + device.serial;
    // Without a serial number a device is known by its place among its like.
    int place = 0;
    for (int i = 0; i < selected_; ++i) {
        const auto& other = ports_[static_cast<std::size_t>(i)].device;
        place += other.serial.empty() && other.product == device.product ? 1 : 0;
    }
    return std::string("ftdi:") + ChipName(device.product) + "#" + std::to_string(place + 1);
}

std::uint8_t FtdiBackend::OutputMask(const Port& port) const {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < kCableLineCount; ++i) {
        const auto line = static_cast<CableLine>(i);
        const LineWiring& wiring = port.wiring.Of(line);
        if (wiring.line && IsOutputLine(line))
            mask = static_cast<std::uint8_t>(mask | 1u << *wiring.line);
    }
    return mask;
}

std::uint8_t FtdiBackend::State(const Port& port) const {
    std::uint8_t state = 0;
    for (std::size_t i = 0; i < kCableLineCount; ++i) {
        const auto line = static_cast<CableLine>(i);
        const LineWiring& wiring = port.wiring.Of(line);
        if (!wiring.line || !IsOutputLine(line)) continue;
        if (Level(PinOfLine(line)) != wiring.inverted) {
            state = static_cast<std::uint8_t>(state | 1u << *wiring.line);
        }
    }
    return state;
}

void FtdiBackend::SetLevel(std::uint8_t pin, bool level) {
    const auto mask = static_cast<std::uint8_t>(1u << (pin - 2));
    data_ = static_cast<std::uint8_t>(level ? (data_ | mask) : (data_ & ~mask));
}

const FtdiBackend::Port* FtdiBackend::Claimed() {
    if (selected_ < 0) return nullptr;
    const Port& port = ports_[static_cast<std::size_t>(selected_)];
    if (claimed_ == selected_) return &port;
    if (claim_refused_) return nullptr;
    const std::string name = DeviceName(port.device);
    std::erase_if(claim_problems_, [&](const std::string& p) { return p.rfind(name, 0) == 0; });
    const int error = library_->Open(port.device, OutputMask(port));
    if (error != 0) {
        claim_refused_ = true;
        std::string text = name + " не открывается: ";
        if (-error == EACCES) {
            text += std::string("нет доступа — ") + kUdevAdvice + ".";
        } else if (-error == EBUSY) {
            text += "им пользуется другая программа.";
        } else {
            const std::string detail = library_->LastError();
            text += (detail.empty() ? std::string(std::strerror(-error)) : detail) + ".";
        }
        claim_problems_.push_back(text);
        return nullptr;
    }
    claimed_ = selected_;
    lost_ = false;
    // The levels set before the device was opened are the ones the program means.
    Queue(port);
    Send();
    return &port;
}

std::vector<std::uint8_t> FtdiBackend::Send() {
    std::vector<std::uint8_t> samples(queue_.size(), 0xFF);
    queue_ends_write_ = false;
    if (queue_.empty()) return samples;
    if (lost_) {
        queue_.clear();
        return samples;
    }
    for (std::size_t from = 0; from < queue_.size(); from += kFtdiChunk) {
        const std::size_t count = std::min(kFtdiChunk, queue_.size() - from);
        ++transfers_;
        if (library_->Transfer(std::span(queue_).subspan(from, count),
                               std::span(samples).subspan(from, count)) != 0) {
            lost_ = true;
            claim_problems_.push_back(PortName() + ": связь прервалась (" + library_->LastError() +
                                      "). Подключите кабель заново.");
            std::fill(samples.begin(), samples.end(), 0xFF);
            break;
        }
    }
    queue_.clear();
    return samples;
}

bool FtdiBackend::Sample(const Port& port, std::uint8_t sample, CableLine line) const {
    const LineWiring& wiring = port.wiring.Of(line);
    if (!wiring.line) {
        // A board without the loop-back answers the drive's own level.
        if (line == CableLine::LoopSense1) return Level(kPinLoopDrive1);
        if (line == CableLine::LoopSense2) return Level(kPinLoopDrive2);
        return true;
    }
    if (lost_) return true;
    return (((sample >> *wiring.line) & 1u) != 0) != wiring.inverted;
}

void FtdiBackend::SetPin(std::uint8_t pin, bool level) {
    if (pin < 2 || pin > 9) return;
    const bool was_claimed = claimed_ >= 0 && claimed_ == selected_;
    SetLevel(pin, level);
    const Port* port = Claimed();
    if (port == nullptr || !was_claimed) return;  // a fresh opening sent the levels already
    const auto line = LineOfPin(pin);
    if (!line || !port->wiring.Of(*line).line) return;  // wired nowhere: nothing to send
    Queue(*port);
    Send();
}

bool FtdiBackend::GetPin(std::uint8_t pin) {
    if (pin >= 2 && pin <= 9) return Level(pin);
    const auto line = LineOfPin(pin);
    const Port* port = Claimed();
    if (port == nullptr || !line) return true;
    if (!port->wiring.Of(*line).line) return Sample(*port, 0xFF, *line);
    // In synchronous mode the pins are sampled as a state goes out: the present one again.
    Queue(*port);
    const std::vector<std::uint8_t> samples = Send();
    return Sample(*port, samples.back(), *line);
}

void FtdiBackend::WriteByte(std::uint8_t value) {
    const Port* port = Claimed();
    if (port == nullptr) return;
    // SCK low after the last byte written and the first bit of this one are the same moment on
    // the parallel cable: one state.
    if (queue_ends_write_) queue_.pop_back();
    for (int bit = 7; bit >= 0; --bit) {
        SetLevel(kPinMosi, ((value >> bit) & 1u) != 0);
        SetLevel(kPinSck, false);
        Queue(*port);
        SetLevel(kPinSck, true);
        Queue(*port);
    }
    SetLevel(kPinSck, false);
    Queue(*port);
    queue_ends_write_ = true;
}

std::uint8_t FtdiBackend::ReadByte() {
    const Port* port = Claimed();
    if (port == nullptr) return 0xFF;
    queue_ends_write_ = false;
    const std::size_t first = queue_.size();
    for (int bit = 0; bit < 8; ++bit) {
        SetLevel(kPinSck, true);
        Queue(*port);
        SetLevel(kPinSck, false);
        Queue(*port);
    }
    const std::vector<std::uint8_t> samples = Send();
    unsigned result = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
        // Sampled as the SCK-low state goes out: the end of the high half.
        const std::uint8_t sample = samples[first + 2 * bit + 1];
        result = (result << 1) | (Sample(*port, sample, CableLine::Miso) ? 1u : 0u);
    }
    return static_cast<std::uint8_t>(result);
}

void FtdiBackend::Flush() {
    if (claimed_ >= 0 && claimed_ == selected_) Send();
}

}  // namespace vertanum::hardware
