#include "hardware/ftdi_backend.hpp"

#include <dlfcn.h>
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include "hardware/serial_port_users.hpp"
#include "hardware/shared_library.hpp"

namespace vertanum::hardware {

namespace {

constexpr const char* kUdevAdvice =
    "установите правило udev для кабелей (руководство, раздел 8, «Доступ обычного пользователя») "
    "и подключите кабель заново; не за этим компьютером нужна и группа plugdev (sudo usermod -aG "
    "plugdev $USER и новый вход в систему)";

// MPSSE commands (FTDI's command processor for the serial engine).
constexpr std::uint8_t kMpsseWriteBytesFalling = 0x11;  // out on SCK falling, MSB first
constexpr std::uint8_t kMpsseReadBytesRising = 0x20;    // in on SCK rising, MSB first
constexpr std::uint8_t kMpsseSetLow = 0x80;             // ADBUS levels, directions
constexpr std::uint8_t kMpsseGetLow = 0x81;
constexpr std::uint8_t kMpsseLoopbackOff = 0x85;
constexpr std::uint8_t kMpsseDivisor = 0x86;
constexpr std::uint8_t kMpsseSendImmediate = 0x87;
constexpr std::uint8_t kMpsseDivideBy5Off = 0x8A;
constexpr std::uint8_t kMpsseThreePhaseOff = 0x8D;
constexpr std::uint8_t kMpsseAdaptiveOff = 0x97;
constexpr std::uint8_t kMpsseBogus = 0xAA;  // answered with 0xFA and itself
constexpr std::uint8_t kMpsseBadCommand = 0xFA;
// The serial engine's fixed pins.
constexpr unsigned kMpsseSck = 0, kMpsseMosi = 1, kMpsseMiso = 2;

FtdiChip ChipOfType(int type) {
    switch (type) {
        case TYPE_AM:
            return FtdiChip::Ft232am;
        case TYPE_BM:
            return FtdiChip::Ft232bm;
        case TYPE_R:
            return FtdiChip::Ft232r;
        case TYPE_2232C:
            return FtdiChip::Ft2232d;
        case TYPE_2232H:
            return FtdiChip::Ft2232h;
        case TYPE_4232H:
            return FtdiChip::Ft4232h;
        case TYPE_232H:
            return FtdiChip::Ft232h;
        default:
            return FtdiChip::Other;
    }
}

// The chip libftdi 1.5 takes a device for when it opens it, from the release number of its
// device descriptor; an AM without a serial number is a BM to it.
FtdiChip ChipOfRelease(std::uint16_t bcd_device, bool has_serial) {
    switch (bcd_device) {
        case 0x200:
            return has_serial ? FtdiChip::Ft232am : FtdiChip::Ft232bm;
        case 0x400:
            return FtdiChip::Ft232bm;
        case 0x500:
            return FtdiChip::Ft2232d;
        case 0x600:
            return FtdiChip::Ft232r;
        case 0x700:
            return FtdiChip::Ft2232h;
        case 0x800:
            return FtdiChip::Ft4232h;
        case 0x900:
            return FtdiChip::Ft232h;
        default:
            return FtdiChip::Other;
    }
}

// libftdi 1.5 (Debian's libftdi1-2), bound by name; its header gives the types.
class Libftdi : public FtdiLibrary {
  public:
    Libftdi(std::chrono::milliseconds stall_limit, std::filesystem::path system_root)
        : stall_limit_(stall_limit),
          system_root_(std::move(system_root)),
          library_({"libftdi1.so.2", "libftdi1.so"}),
          usb_({"libusb-1.0.so.0", "libusb-1.0.so"}) {
        bool bound = library_.Loaded();
        bound = library_.Bind(new_, "ftdi_new") && bound;
        bound = library_.Bind(free_, "ftdi_free") && bound;
        bound = library_.Bind(find_all_, "ftdi_usb_find_all") && bound;
        bound = library_.Bind(list_free_, "ftdi_list_free") && bound;
        bound = library_.Bind(get_strings_, "ftdi_usb_get_strings") && bound;
        bound = library_.Bind(open_dev_, "ftdi_usb_open_dev") && bound;
        bound = library_.Bind(close_, "ftdi_usb_close") && bound;
        bound = library_.Bind(set_bitmode_, "ftdi_set_bitmode") && bound;
        bound = library_.Bind(set_baudrate_, "ftdi_set_baudrate") && bound;
        bound = library_.Bind(set_latency_, "ftdi_set_latency_timer") && bound;
        bound = library_.Bind(flush_, "ftdi_tcioflush") && bound;
        bound = library_.Bind(write_submit_, "ftdi_write_data_submit") && bound;
        bound = library_.Bind(read_submit_, "ftdi_read_data_submit") && bound;
        bound = library_.Bind(done_, "ftdi_transfer_data_done") && bound;
        bound = library_.Bind(cancel_, "ftdi_transfer_data_cancel") && bound;
        bound = library_.Bind(error_string_, "ftdi_get_error_string") && bound;
        if (!library_.Loaded()) {
            unavailable_ =
                "Библиотека libftdi1 не найдена: установите пакет libftdi1-2 "
                "(sudo apt install libftdi1-2).";
        } else if (!bound) {
            // ftdi_tcioflush came with 1.5: an older library cannot drive the cable.
            unavailable_ = "Библиотека " + library_.Name() +
                           " слишком старая (нужна 1.5 или новее): обновите пакет libftdi1-2.";
        }
        BindUsb(bus_number_, "libusb_get_bus_number");
        BindUsb(port_numbers_, "libusb_get_port_numbers");
        BindUsb(usb_open_dev_, "libusb_open");
        BindUsb(usb_close_dev_, "libusb_close");
        BindUsb(usb_device_of_, "libusb_get_device");
        BindUsb(handle_events_, "libusb_handle_events_timeout_completed");
        BindUsb(set_auto_detach_, "libusb_set_auto_detach_kernel_driver");
        BindUsb(device_descriptor_, "libusb_get_device_descriptor");
    }
    ~Libftdi() override { Close(); }

    std::string Unavailable() const override { return unavailable_; }

    std::vector<FtdiDeviceInfo> List(std::vector<std::string>& problems) override {
        std::vector<FtdiDeviceInfo> found;
        if (!unavailable_.empty()) return found;
        ftdi_context* context = new_();
        if (context == nullptr) {
            // libusb_init failed: no USB bus this program may look at (a container, a sandbox).
            problems.push_back(
                "Поиск кабелей USB невозможен: библиотека libusb не запустилась (нет доступа к "
                "шине USB).");
            return found;
        }
        for (const std::uint16_t product :
             {kFt232rProduct, kFt2232Product, kFt4232hProduct, kFt232hProduct}) {
            ftdi_device_list* list = nullptr;
            if (find_all_(context, &list, kFtdiVendor, product) > 0) {
                unsigned index = 0;
                for (ftdi_device_list* item = list; item != nullptr; item = item->next, ++index) {
                    FtdiDeviceInfo device{product, {}, {}, index, Place(item->dev)};
                    libusb_device_descriptor descriptor{};
                    if (device_descriptor_ != nullptr &&
                        device_descriptor_(item->dev, &descriptor) == 0) {
                        device.chip =
                            ChipOfRelease(descriptor.bcdDevice, descriptor.iSerialNumber != 0);
                    }
                    char description[128] = {};
                    char serial[128] = {};
                    // libftdi fails the whole call on a device without a serial number: asked
                    // again without it, such a device is listed by its place on the bus.
                    if (get_strings_(context, item->dev, nullptr, 0, description,
                                     sizeof description, serial, sizeof serial) >= 0) {
                        device.serial = serial;
                        device.description = description;
                    } else if (get_strings_(context, item->dev, nullptr, 0, description,
                                            sizeof description, nullptr, 0) >= 0) {
                        device.description = description;
                    } else if (const int usb = UsbOpenError(item->dev);
                               usb == LIBUSB_ERROR_NO_DEVICE) {
                        continue;  // pulled out while it was looked at
                    } else if (usb != 0) {
                        problems.push_back(std::string("Кабель USB ") + FtdiProductName(product) +
                                           (device.place.empty() ? "" : " (" + device.place + ")") +
                                           " найден, но нет доступа: " + kUdevAdvice + ".");
                    }
                    found.push_back(device);
                }
            }
            if (list != nullptr) list_free_(&list);
        }
        free_(context);
        return found;
    }

    int Open(const FtdiDeviceInfo& device) override {
        Close();
        if (!unavailable_.empty()) return -ENOSYS;
        context_ = new_();
        if (context_ == nullptr) return -ENOMEM;
        // The device is looked for here, not by ftdi_usb_open_desc: that gives up on the first
        // device of the product whose serial number it cannot read, so an adapter without one
        // would keep every other from opening.
        ftdi_device_list* list = nullptr;
        libusb_device* found = nullptr;
        libusb_device* unreadable = nullptr;  // whose serial number could not be read
        if (find_all_(context_, &list, kFtdiVendor, device.product) > 0) {
            unsigned index = 0;
            for (ftdi_device_list* item = list; item != nullptr; item = item->next, ++index) {
                if (device.serial.empty()) {
                    if (index == device.index) found = item->dev;
                } else {
                    char serial[128] = {};
                    if (get_strings_(context_, item->dev, nullptr, 0, nullptr, 0, serial,
                                     sizeof serial) < 0) {
                        if (unreadable == nullptr) unreadable = item->dev;
                    } else if (device.serial == serial) {
                        found = item->dev;
                    }
                }
                if (found != nullptr) break;
            }
        }
        port_holder_.clear();
        if (found != nullptr) {
            // libusb would take the interface from the kernel's serial driver even while a
            // terminal has its port open, cutting the terminal off: that port is busy.
            const auto users = SerialPortUsers(system_root_, Place(found), 0);
            if (!users.empty()) {
                port_holder_ = users[0].program + " (процесс " + std::to_string(users[0].pid) +
                               ", " + users[0].port + ")";
                error_ = port_holder_;
                list_free_(&list);
                free_(context_);
                context_ = nullptr;
                return -EBUSY;
            }
        }
        const int opened = found != nullptr ? open_dev_(context_, found) : -3;
        // libftdi keeps only a code of its own: libusb is asked itself, while the list still
        // holds the devices, of the device that failed to open or, when none matched, of one
        // whose serial number could not be read (the device looked for, no longer ours to open).
        int usb = 0;
        if (found != nullptr && opened < 0) {
            usb = UsbOpenError(found);
        } else if (found == nullptr && unreadable != nullptr &&
                   UsbOpenError(unreadable) == LIBUSB_ERROR_ACCESS) {
            usb = LIBUSB_ERROR_ACCESS;
        }
        if (list != nullptr) list_free_(&list);
        if (opened < 0) {
            error_ = found != nullptr ? error_string_(context_) : "устройство не найдено";
            free_(context_);
            context_ = nullptr;
            if (usb == LIBUSB_ERROR_NO_DEVICE || usb == LIBUSB_ERROR_NOT_FOUND) return -ENODEV;
            if (usb == LIBUSB_ERROR_ACCESS) return -EACCES;
            if (found == nullptr) return -ENODEV;
            // libusb_open refused; or the kernel's serial driver could not be detached for want
            // of permission (-8).
            if (opened == -4 || opened == -8) return -EACCES;
            // The configuration or the interface is held by another program.
            return opened == -3 || opened == -5 ? -EBUSY : -EIO;
        }
        usb_open_ = true;
        error_.clear();  // an earlier refusal is no reason for what goes wrong now
        return 0;
    }

    FtdiChip Chip() const override {
        return context_ != nullptr ? ChipOfType(context_->type) : FtdiChip::Other;
    }

    int SetBitmode(std::uint8_t outputs, std::uint8_t mode) override {
        return Checked(context_ != nullptr ? set_bitmode_(context_, outputs, mode) : -1);
    }
    int SetBaudrate(int rate) override {
        return Checked(context_ != nullptr ? set_baudrate_(context_, rate) : -1);
    }
    int SetLatencyTimer(std::uint8_t milliseconds) override {
        return Checked(context_ != nullptr ? set_latency_(context_, milliseconds) : -1);
    }
    int Purge() override { return Checked(context_ != nullptr ? flush_(context_) : -1); }

    int Transfer(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) override {
        if (context_ == nullptr) return -ENODEV;
        ftdi_transfer_control* reading = nullptr;
        if (!in.empty()) {
            reading = read_submit_(context_, in.data(), static_cast<int>(in.size()));
            if (reading == nullptr) return Failed();
        }
        // libftdi takes the buffer as writable but does not write it.
        auto* data = const_cast<unsigned char*>(out.data());
        ftdi_transfer_control* writing =
            write_submit_(context_, data, static_cast<int>(out.size()));
        // libftdi waits for a transfer without end: its read resubmits after every timeout and
        // after every packet of status bytes alone, so a chip or engine that stops answering
        // while still on the bus would hold the program for ever. Neither transfer may stand
        // still longer than the limit.
        if (!Settled(writing, reading)) {
            if (writing != nullptr) Cancel(writing);
            if (reading != nullptr) Cancel(reading);
            error_ = "кабель не отвечает";
            return -ETIMEDOUT;
        }
        const int written = writing != nullptr ? done_(writing) : -1;
        const int read = reading != nullptr ? done_(reading) : 0;
        if (written != static_cast<int>(out.size()) || read != static_cast<int>(in.size())) {
            return Failed();
        }
        return 0;
    }

    void Close() override {
        if (context_ == nullptr) return;
        if (usb_open_) {
            // libftdi took the interface from the kernel's serial driver when it opened it. With
            // libusb's automatic detaching on, releasing the interface binds that driver again:
            // the adapter is a serial port (/dev/ttyUSB…) again without being plugged anew.
            if (set_auto_detach_ != nullptr && context_->usb_dev != nullptr) {
                set_auto_detach_(context_->usb_dev, 1);
            }
            close_(context_);
        }
        usb_open_ = false;
        free_(context_);
        context_ = nullptr;
    }

    std::string LastError() const override { return error_; }
    std::string PortHolder() const override { return port_holder_; }

  private:
    // libftdi's own libusb calls go to the first definition in the process's global scope and
    // only then to the libusb it was linked with (the library is opened locally). Ours must reach
    // the same libusb, or a device of one is handed to the other.
    template <typename Function>
    void BindUsb(Function*& function, const char* symbol) {
        function = reinterpret_cast<Function*>(::dlsym(RTLD_DEFAULT, symbol));
        if (function == nullptr) usb_.Bind(function, symbol);
    }
    // Whether libusb opens the device: gone, not ours to open, or 0 (so that something else
    // holds it).
    int UsbOpenError(libusb_device* device) const {
        if (usb_open_dev_ == nullptr || usb_close_dev_ == nullptr) {
            return LIBUSB_ERROR_NOT_SUPPORTED;
        }
        libusb_device_handle* handle = nullptr;
        const int error = usb_open_dev_(device, &handle);
        if (error == 0) usb_close_dev_(handle);
        return error;
    }
    int Checked(int result) {
        if (result < 0 && context_ != nullptr) error_ = error_string_(context_);
        return result < 0 ? -EIO : 0;
    }
    // libftdi's asynchronous calls leave no error text (what it holds is an earlier call's, "all
    // fine" from the opening): whether the device is still there is asked of libusb.
    // Runs libusb's events until both transfers are complete; false when one of them has made
    // no progress for the stall limit.
    bool Settled(ftdi_transfer_control* writing, ftdi_transfer_control* reading) {
        using Clock = std::chrono::steady_clock;
        if (handle_events_ == nullptr) return true;  // libftdi's own wait, unbounded
        const auto offset = [](const ftdi_transfer_control* tc) {
            return tc != nullptr ? tc->offset : 0;
        };
        const auto done = [](const ftdi_transfer_control* tc) {
            return tc == nullptr || tc->completed != 0;
        };
        int written = offset(writing);
        int read = offset(reading);
        auto moved = Clock::now();
        while (!done(writing) || !done(reading)) {
            ftdi_transfer_control* waiting = done(writing) ? reading : writing;
            timeval slice{0, 50'000};
            const int result = handle_events_(context_->usb_ctx, &slice, &waiting->completed);
            // An error of the event loop itself is left to ftdi_transfer_data_done to report.
            if (result < 0 && result != LIBUSB_ERROR_INTERRUPTED) return true;
            if (offset(writing) != written || offset(reading) != read) {
                written = offset(writing);
                read = offset(reading);
                moved = Clock::now();
            } else if (Clock::now() - moved > stall_limit_) {
                return false;
            }
        }
        return true;
    }
    void Cancel(ftdi_transfer_control* tc) {
        timeval settle{0, 200'000};
        cancel_(tc, &settle);
    }

    int Failed() {
        const bool gone = context_->usb_dev != nullptr && usb_device_of_ != nullptr &&
                          UsbOpenError(usb_device_of_(context_->usb_dev)) == LIBUSB_ERROR_NO_DEVICE;
        error_ = gone ? "кабель отключен от USB" : "обмен по USB не удался";
        return -EIO;
    }
    std::string Place(libusb_device* device) const {
        if (bus_number_ == nullptr || port_numbers_ == nullptr) return {};
        std::uint8_t ports[8] = {};
        const int count = port_numbers_(device, ports, 8);
        std::string place = std::to_string(bus_number_(device));
        for (int i = 0; i < count; ++i) place += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
        return place;
    }

    std::chrono::milliseconds stall_limit_;
    std::filesystem::path system_root_;
    std::string port_holder_;
    SharedLibrary library_;
    SharedLibrary usb_;
    std::string unavailable_;
    std::string error_;
    ftdi_context* context_ = nullptr;
    bool usb_open_ = false;
    decltype(&ftdi_new) new_ = nullptr;
    decltype(&ftdi_free) free_ = nullptr;
    decltype(&ftdi_usb_find_all) find_all_ = nullptr;
    decltype(&ftdi_list_free) list_free_ = nullptr;
    decltype(&ftdi_usb_get_strings) get_strings_ = nullptr;
    decltype(&ftdi_usb_open_dev) open_dev_ = nullptr;
    decltype(&ftdi_usb_close) close_ = nullptr;
    decltype(&ftdi_set_bitmode) set_bitmode_ = nullptr;
    decltype(&ftdi_set_baudrate) set_baudrate_ = nullptr;
    decltype(&ftdi_set_latency_timer) set_latency_ = nullptr;
    decltype(&ftdi_tcioflush) flush_ = nullptr;
    decltype(&ftdi_write_data_submit) write_submit_ = nullptr;
    decltype(&ftdi_read_data_submit) read_submit_ = nullptr;
    decltype(&ftdi_transfer_data_done) done_ = nullptr;
    decltype(&ftdi_transfer_data_cancel) cancel_ = nullptr;
    decltype(&libusb_handle_events_timeout_completed) handle_events_ = nullptr;
    decltype(&ftdi_get_error_string) error_string_ = nullptr;
    decltype(&libusb_get_bus_number) bus_number_ = nullptr;
    decltype(&libusb_get_port_numbers) port_numbers_ = nullptr;
    decltype(&libusb_open) usb_open_dev_ = nullptr;
    decltype(&libusb_close) usb_close_dev_ = nullptr;
    decltype(&libusb_get_device) usb_device_of_ = nullptr;
    decltype(&libusb_set_auto_detach_kernel_driver) set_auto_detach_ = nullptr;
    decltype(&libusb_get_device_descriptor) device_descriptor_ = nullptr;
};

std::string DeviceName(const FtdiDeviceInfo& device) {
    const std::string chip = FtdiChipName(device.chip);
    std::string name = "USB " + (chip.empty() ? FtdiProductName(device.product) : chip) + " ";
    if (!device.serial.empty()) {
        name += device.serial;
    } else {
        name += "(без серийного номера" +
                (device.place.empty() ? std::string() : ", шина " + device.place) + ")";
    }
    if (!device.description.empty()) name += " «" + device.description + "»";
    return name;
}

// Why an FT232AM or FT232BM cannot serve as the cable.
std::string NoSyncBitbang(FtdiChip chip) {
    return std::string("микросхема ") + FtdiChipName(chip) +
           " не умеет синхронный bit-bang, без которого кабель не программирует; нужен кабель "
           "на FT232R, FT232H, FT2232 или FT4232H.";
}

// Where the serial engine wants its lines; a cable file that says otherwise cannot be run.
bool MpsseWiringFits(const CableDefinition& wiring) {
    const auto& sck = wiring.Of(CableLine::Sck);
    return sck.line == kMpsseSck && !sck.inverted &&
           wiring.Of(CableLine::Mosi).line == kMpsseMosi &&
           wiring.Of(CableLine::Miso).line == kMpsseMiso;
}

}  // namespace

const char* FtdiProductName(std::uint16_t product) {
    switch (product) {
        case kFt232hProduct:
            return "FT232H";
        case kFt2232Product:
            return "FT2232H";
        case kFt4232hProduct:
            return "FT4232H";
        default:
            return "FT232R";
    }
}

bool FtdiHasMpsse(std::uint16_t product) {
    return product == kFt232hProduct || product == kFt2232Product || product == kFt4232hProduct;
}

bool FtdiSerialModeSparesWiring(const CableDefinition& wiring) {
    return std::none_of(wiring.lines.begin(), wiring.lines.end(), [](const LineWiring& line) {
        return line.line && ((kFtdiSerialOutputs >> *line.line) & 1u) != 0;
    });
}

std::size_t BitbangExchangeLimit(double state_us) {
    const double states = std::ceil(kFtdiExchangeTimeUs / std::max(state_us, 1e-3));
    return static_cast<std::size_t>(
        std::clamp(states, 1.0, static_cast<double>(kFtdiExchangeLimit)));
}

std::unique_ptr<FtdiLibrary> MakeLibftdiLibrary(std::chrono::milliseconds stall_limit,
                                                const std::filesystem::path& system_root) {
    return std::make_unique<Libftdi>(stall_limit, system_root);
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
    std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        return std::tie(a.serial, a.product, a.index) < std::tie(b.serial, b.product, b.index);
    });
    ports_.clear();
    selected_ = -1;
    for (const auto& device : devices) {
        ports_.push_back({device, cables_.FtdiWiring(device.serial, FtdiHasMpsse(device.product))});
        // Listed all the same, so that the user sees the cable and learns why it is no use.
        if (FtdiLacksSyncBitbang(device.chip)) {
            scan_problems_.push_back(DeviceName(device) + ": " + NoSyncBitbang(device.chip));
        }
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

std::string FtdiBackend::SelectedPortProblem() {
    if (selected_ < 0) return "Кабель USB не выбран: выберите его в окне выбора порта.";
    if (Claimed() != nullptr && !lost_) return {};
    const std::string name = PortName();
    for (const auto* problems : {&claim_problems_, &scan_problems_}) {
        for (const auto& problem : *problems) {
            if (problem.rfind(name + ": ", 0) == 0) return problem;
        }
    }
    return name + ": не отвечает. Подключите кабель заново.";
}

void FtdiBackend::Release() {
    if (claimed_ >= 0) {
        if (!lost_) {
            Flush();
            if (mpsse_) {
                queue_ = {kMpsseSetLow, 0x00, 0x00};
                expected_in_ = 0;
                Send();
            }
        }
        // Nothing stays driven: every pin an input. Asked of a cable that stopped answering too,
        // for its control requests still go through while it is on the bus.
        library_->SetBitmode(0x00, mpsse_ ? kFtdiModeMpsse : kFtdiModeSyncBitbang);
        // As a serial port the chip drives TXD, RTS# and DTR# again; where the cable has a line
        // on one of them it keeps its inputs until it is plugged in anew, which resets it.
        if (FtdiSerialModeSparesWiring(ports_[static_cast<std::size_t>(claimed_)].wiring)) {
            library_->SetBitmode(0x00, kFtdiModeReset);
        }
        library_->Close();
    }
    claimed_ = -1;
    lost_ = false;
    mpsse_ = false;
    queue_.clear();
    expected_in_ = 0;
    trailing_low_ = 0;
    write_command_ = std::string::npos;
    pending_reads_.clear();
    answers_.clear();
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
    return std::string("ftdi:") + FtdiProductName(device.product) + "#" + std::to_string(place + 1);
}

std::string FtdiBackend::PortDescription() {
    if (selected_ < 0) return {};
    const FtdiDeviceInfo& device = ports_[static_cast<std::size_t>(selected_)].device;
    std::string text = std::string("libftdi1, ") + FtdiProductName(device.product);
    if (!device.description.empty()) text += " «" + device.description + "»";
    if (Claimed() == nullptr) return text;
    char phase[32];
    std::snprintf(phase, sizeof phase, "%.2f", PhaseMicroseconds());
    if (mpsse_) {
        return text + ", MPSSE (SCK от делителя " +
               std::to_string(MpsseDivisor(Phase(), master_mhz_)) + "), полупериод SCK " + phase +
               " мкс";
    }
    char state[32];
    std::snprintf(state, sizeof state, "%.2f", state_us_);
    return text + ", синхронный bit-bang (состояние " + state + " мкс), полупериод SCK " + phase +
           " мкс";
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

double FtdiBackend::Phase() const {
    return MinimumPhase() > 0.0 ? MinimumPhase() : kFtdiDefaultPhaseUs;
}

unsigned FtdiBackend::StatesPerPhase() const {
    return states_per_phase_;
}

double FtdiBackend::PhaseMicroseconds() const {
    if (claimed_ < 0) return 0.0;
    if (mpsse_) return (MpsseDivisor(Phase(), master_mhz_) + 1) / master_mhz_;
    return StatesPerPhase() * state_us_;
}

void FtdiBackend::QueueStates(const Port& port, unsigned count) {
    queue_.insert(queue_.end(), count, State(port));
    expected_in_ += count;
    trailing_low_ = 0;
}

void FtdiBackend::QueuePins(const Port& port) {
    const std::uint8_t outputs = OutputMask(port);
    queue_.insert(queue_.end(), {kMpsseSetLow, State(port), outputs});
    write_command_ = std::string::npos;
}

void FtdiBackend::QueueDivisor() {
    const unsigned divisor = MpsseDivisor(Phase(), master_mhz_);
    queue_.insert(queue_.end(), {kMpsseDivisor, static_cast<std::uint8_t>(divisor & 0xFF),
                                 static_cast<std::uint8_t>(divisor >> 8)});
    write_command_ = std::string::npos;
}

bool FtdiBackend::Setup(const Port& port) {
    const std::uint8_t outputs = OutputMask(port);
    mpsse_ = FtdiHasMpsse(port.device.product);
    chip_ = library_->Chip();
    if (mpsse_) {
        master_mhz_ = chip_ == FtdiChip::Ft2232d ? kFtdiDMasterMHz : kFtdiHMasterMHz;
        if (library_->SetBitmode(0x00, kFtdiModeReset) < 0 ||
            library_->SetBitmode(0x00, kFtdiModeMpsse) < 0 || library_->SetLatencyTimer(1) < 0 ||
            library_->Purge() < 0) {
            return false;
        }
        // A bogus command is answered 0xFA and itself: the engine is there and in step.
        queue_ = {kMpsseBogus};
        expected_in_ = 2;
        const std::vector<std::uint8_t> answer = Send();
        if (lost_ || answer.size() != 2 || answer[0] != kMpsseBadCommand ||
            answer[1] != kMpsseBogus) {
            return false;
        }
        if (chip_ != FtdiChip::Ft2232d) {
            queue_.insert(queue_.end(),
                          {kMpsseDivideBy5Off, kMpsseAdaptiveOff, kMpsseThreePhaseOff});
        }
        queue_.push_back(kMpsseLoopbackOff);
        QueueDivisor();
        QueuePins(port);
        Send();
        return !lost_;
    }
    // The rate is set after the mode: libftdi treats it as a bit-bang rate only then.
    bitbang_rate_ = 0;
    if (library_->SetBitmode(outputs, kFtdiModeSyncBitbang) < 0 || !SetStateRate() ||
        library_->SetLatencyTimer(1) < 0 || library_->Purge() < 0) {
        return false;
    }
    // The levels set before the device was opened are the ones the program means.
    QueueStates(port, StatesPerPhase());
    Send();
    return !lost_;
}

const FtdiBackend::Port* FtdiBackend::Claimed() {
    if (selected_ < 0) return nullptr;
    const Port& port = ports_[static_cast<std::size_t>(selected_)];
    if (claimed_ == selected_) return &port;
    if (claim_refused_) return nullptr;
    const std::string name = DeviceName(port.device);
    std::erase_if(claim_problems_, [&](const std::string& p) { return p.rfind(name, 0) == 0; });
    auto refuse = [&](const std::string& why) {
        claim_refused_ = true;
        claim_problems_.push_back(name + ": " + why);
        return nullptr;
    };
    // Known from the search: not opened at all (the search said why).
    if (FtdiLacksSyncBitbang(port.device.chip)) {
        claim_refused_ = true;
        return nullptr;
    }
    if (FtdiHasMpsse(port.device.product) && !MpsseWiringFits(port.wiring)) {
        return refuse(
            "у этой микросхемы SCK, MOSI и MISO — линии 0, 1 и 2 (ADBUS0–2), SCK без "
            "инверсии: исправьте файл кабелей.");
    }
    const int error = library_->Open(port.device);
    if (error != 0) {
        if (-error == EACCES) return refuse(std::string("нет доступа — ") + kUdevAdvice + ".");
        if (-error == EBUSY) {
            if (const std::string holder = library_->PortHolder(); !holder.empty()) {
                return refuse("занят другой программой: его последовательный порт открыт в " +
                              holder + ". Закройте ее и повторите.");
            }
            return refuse(
                "занят другой программой: закройте программу, которая его держит (терминал, "
                "другой программатор), и повторите.");
        }
        if (-error == ENODEV) return refuse("не подключен: подключите кабель и повторите.");
        if (-error == ENOSYS) return refuse(library_->Unavailable());
        const std::string detail = library_->LastError();
        return refuse((detail.empty() ? std::string(std::strerror(-error)) : detail) +
                      ". Подключите кабель заново.");
    }
    // What libftdi found once the device was open has the last word: given back untouched.
    if (const FtdiChip chip = library_->Chip(); FtdiLacksSyncBitbang(chip)) {
        library_->Close();
        return refuse(NoSyncBitbang(chip));
    }
    claimed_ = selected_;
    lost_ = false;
    if (!Setup(port)) {
        const std::string detail = library_->LastError();
        Release();
        return refuse("не переходит в режим программирования (" +
                      (detail.empty() ? std::string("нет ответа") : detail) +
                      "). Подключите кабель заново.");
    }
    return &port;
}

std::vector<std::uint8_t> FtdiBackend::Send() {
    // The serial engine keeps what it reads until its latency timer runs out unless told to
    // send it at once.
    if (mpsse_ && !pending_reads_.empty() && queue_.back() != kMpsseSendImmediate) {
        queue_.push_back(kMpsseSendImmediate);
    }
    std::vector<std::uint8_t> answer(expected_in_, 0xFF);
    trailing_low_ = 0;
    write_command_ = std::string::npos;
    if (!queue_.empty() && !lost_) {
        // One exchange, whatever its length: libftdi cuts it into its own chunks and keeps them
        // in flight. Bit-bang answers every state; the serial engine only what was asked.
        ++transfers_;
        bytes_sent_ += queue_.size();
        if (library_->Transfer(queue_, answer) != 0) {
            Lose();
            std::fill(answer.begin(), answer.end(), 0xFF);
        }
    }
    if (!pending_reads_.empty()) {
        const Port& port = ports_[static_cast<std::size_t>(claimed_)];
        for (const std::size_t at : pending_reads_)
            answers_.push_back(ReadAnswer(port, answer, at));
        pending_reads_.clear();
    }
    queue_.clear();
    expected_in_ = 0;
    return answer;
}

void FtdiBackend::Lose() {
    lost_ = true;
    claim_problems_.push_back(PortName() + ": связь прервалась (" + library_->LastError() +
                              "). Подключите кабель заново.");
}

void FtdiBackend::SendIfLong() {
    if (queue_.size() >= (mpsse_ ? kFtdiExchangeLimit : BitbangExchangeLimit(state_us_))) Send();
}

bool FtdiBackend::SetStateRate() {
    const int rate = BitbangRate(Phase());
    const double state_us = BitbangStateUs(rate);
    const unsigned states = BitbangStates(Phase(), state_us);
    if (rate == bitbang_rate_ && states == states_per_phase_) return true;
    // What is queued was made for the last phase: it goes out, and its answers are read, at it.
    Send();
    if (lost_) return false;
    if (rate != bitbang_rate_ && library_->SetBaudrate(rate) < 0) return false;
    bitbang_rate_ = rate;
    state_us_ = state_us;
    states_per_phase_ = states;
    return true;
}

std::uint8_t FtdiBackend::ReadAnswer(const Port& port, std::span<const std::uint8_t> answer,
                                     std::size_t at) const {
    if (lost_) return 0xFF;
    if (mpsse_) {
        const std::uint8_t value = at < answer.size() ? answer[at] : 0xFF;
        const bool inverted = port.wiring.Of(CableLine::Miso).inverted;
        return static_cast<std::uint8_t>(inverted ? ~value : value);
    }
    const unsigned states = StatesPerPhase();
    unsigned result = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
        // Sampled as the first SCK-low state goes out: the end of the high half.
        const std::size_t sample_at = at + (2 * bit + 1) * states;
        const std::uint8_t sample = sample_at < answer.size() ? answer[sample_at] : 0xFF;
        result = (result << 1) | (Sample(port, sample, CableLine::Miso) ? 1u : 0u);
    }
    return static_cast<std::uint8_t>(result);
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
    // A level is held a whole phase, so that an SCK edge next to it is a full half bit away.
    if (mpsse_) {
        QueuePins(*port);
    } else {
        QueueStates(*port, StatesPerPhase());
    }
    Send();
}

bool FtdiBackend::GetPin(std::uint8_t pin) {
    if (pin >= 2 && pin <= 9) return Level(pin);
    const auto line = LineOfPin(pin);
    const Port* port = Claimed();
    if (port == nullptr || !line) return true;
    if (!port->wiring.Of(*line).line) return Sample(*port, 0xFF, *line);
    if (mpsse_) {
        queue_.insert(queue_.end(), {kMpsseGetLow, kMpsseSendImmediate});
        ++expected_in_;
    } else {
        // In synchronous mode the pins are sampled as a state goes out: the present one again.
        QueueStates(*port, 1);
    }
    const std::vector<std::uint8_t> answer = Send();
    return Sample(*port, answer.back(), *line);
}

void FtdiBackend::WriteByte(std::uint8_t value) {
    const Port* port = Claimed();
    if (port == nullptr) return;
    SendIfLong();
    if (mpsse_) {
        const bool inverted = port->wiring.Of(CableLine::Mosi).inverted;
        const auto out = static_cast<std::uint8_t>(inverted ? ~value : value);
        SetLevel(kPinMosi, (value & 1u) != 0);
        if (write_command_ != std::string::npos) {
            // One more byte in the open command: its length is the count less one.
            auto length =
                static_cast<unsigned>(queue_[write_command_ + 1] | queue_[write_command_ + 2] << 8);
            ++length;
            queue_[write_command_ + 1] = static_cast<std::uint8_t>(length & 0xFF);
            queue_[write_command_ + 2] = static_cast<std::uint8_t>(length >> 8);
            queue_.push_back(out);
            if (length == 0xFFFF) write_command_ = std::string::npos;
            return;
        }
        write_command_ = queue_.size();
        queue_.insert(queue_.end(), {kMpsseWriteBytesFalling, 0x00, 0x00, out});
        return;
    }
    const unsigned states = StatesPerPhase();
    // SCK low after the last byte written and the first phase of this one are the same half
    // bit: the held low states are taken back.
    queue_.resize(queue_.size() - trailing_low_);
    expected_in_ -= trailing_low_;
    for (int bit = 7; bit >= 0; --bit) {
        SetLevel(kPinMosi, ((value >> bit) & 1u) != 0);
        SetLevel(kPinSck, false);
        QueueStates(*port, states);
        SetLevel(kPinSck, true);
        QueueStates(*port, states);
    }
    SetLevel(kPinSck, false);
    QueueStates(*port, states);
    trailing_low_ = states;
}

void FtdiBackend::QueueRead() {
    const Port* port = Claimed();
    if (port == nullptr) {
        answers_.push_back(0xFF);
        return;
    }
    SendIfLong();
    if (mpsse_) {
        queue_.insert(queue_.end(), {kMpsseReadBytesRising, 0x00, 0x00});
        pending_reads_.push_back(expected_in_);
        ++expected_in_;
        write_command_ = std::string::npos;
        return;
    }
    const unsigned states = StatesPerPhase();
    trailing_low_ = 0;
    pending_reads_.push_back(queue_.size());
    for (int bit = 0; bit < 8; ++bit) {
        SetLevel(kPinSck, true);
        QueueStates(*port, states);
        SetLevel(kPinSck, false);
        QueueStates(*port, states);
    }
}

std::vector<std::uint8_t> FtdiBackend::CollectReads() {
    if (!pending_reads_.empty()) Send();
    return std::exchange(answers_, {});
}

std::uint8_t FtdiBackend::ReadByte() {
    QueueRead();
    if (!pending_reads_.empty()) Send();
    if (answers_.empty()) return 0xFF;
    const std::uint8_t value = answers_.back();
    answers_.pop_back();
    return value;
}

void FtdiBackend::Flush() {
    if (claimed_ < 0 || claimed_ != selected_ || queue_.empty()) return;
    if (mpsse_) {
        // The engine answers a pin read only after the commands before it have run: when it
        // has come back, every byte is on the lines.
        queue_.insert(queue_.end(), {kMpsseGetLow, kMpsseSendImmediate});
        ++expected_in_;
    }
    Send();
}

void FtdiBackend::SetMinimumPhase(double microseconds) {
    const double before = Phase();
    SpiBytePath::SetMinimumPhase(microseconds);
    if (claimed_ < 0 || Phase() == before) return;
    if (mpsse_) {
        QueueDivisor();
    } else if (!SetStateRate() && !lost_) {
        Lose();
    }
}

bool FtdiBackend::Idle(double microseconds) {
    const Port* port = Claimed();
    // The serial engine keeps time only while it clocks: its commands that take time without
    // data (clock n bits or n bytes, 0x8E/0x8F, and their waits on GPIOL1) pulse SK, which is
    // the target's SCK, and SK stands still only between commands (FTDI's AN_108). Every such
    // pulse would shift a bit into the chip's instruction register while it writes and put its
    // instructions out of step. So the host times the wait, from the answer that shows the
    // instruction on the lines: one round trip a wait.
    if (port == nullptr || mpsse_ || microseconds <= 0.0) return false;
    SendIfLong();
    // The present state held: the states of a byte written are never taken back after it.
    trailing_low_ = 0;
    QueueStates(*port, BitbangStates(microseconds, state_us_));
    return true;
}

}  // namespace vertanum::hardware
