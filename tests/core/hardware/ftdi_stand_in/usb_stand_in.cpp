// The libusb-1.0 functions libftdi 1.5 calls (and those the cable asks libusb itself), defined
// in the test program and exported from it: the libftdi loaded at run time binds these before
// the real libusb. They answer as libusb does on Linux, from the devices on the stand-in bus.

#include "usb_stand_in.hpp"

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

struct libusb_context {
    int unused = 0;
};

struct libusb_device {
    usb_stand_in::Device* device = nullptr;
};

struct libusb_device_handle {
    libusb_device* device = nullptr;
};

namespace usb_stand_in {

namespace {

// A read the chip has nothing for this many times in a row will never be answered.
constexpr long kStarvedAfter = 200000;

std::map<const Device*, libusb_device>& UsbDevices() {
    static std::map<const Device*, libusb_device> devices;
    return devices;
}

std::vector<libusb_transfer*>& Pending() {
    static std::vector<libusb_transfer*> pending;
    return pending;
}

std::vector<libusb_transfer*>& Cancelled() {
    static std::vector<libusb_transfer*> cancelled;
    return cancelled;
}

void Count(const char* function) {
    ++TheBus().calls[function];
}

Device& Of(libusb_device_handle* handle) {
    return *handle->device->device;
}

// The config descriptor with its one interface, altsetting and two bulk endpoints.
struct ConfigHolder {
    libusb_config_descriptor config{};
    libusb_interface interface {};
    libusb_interface_descriptor altsetting{};
    libusb_endpoint_descriptor endpoints[2]{};
};

// Without power the chip drives nothing.
void Unplug(Device& d) {
    d.present = false;
    d.claimed = false;
    d.outputs = 0;
}

// Data to the host: whole packets, each headed by the two status bytes, the last one short.
void Answer(Device& d, libusb_transfer& t) {
    const std::size_t packet = d.PacketSize();
    std::size_t limit = d.faults.answer_limit > 0 ? d.faults.answer_limit : SIZE_MAX;
    std::size_t at = 0;
    const auto capacity = static_cast<std::size_t>(t.length);
    do {
        if (at + 2 > capacity) break;
        t.buffer[at++] = kModemStatus0;
        t.buffer[at++] = kModemStatus1;
        std::size_t data = 0;
        while (data < packet - 2 && at < capacity && !d.answer.empty() && limit > 0) {
            t.buffer[at++] = d.answer.front();
            d.answer.pop_front();
            ++data;
            --limit;
        }
        if (data < packet - 2) break;  // a short packet ends the transfer
    } while (!d.answer.empty() && limit > 0);
    t.actual_length = static_cast<int>(at);
    if (at > 2) {
        d.idle_reads = 0;
    } else if (++d.idle_reads > kStarvedAfter) {
        d.starved = true;
        Unplug(d);
    }
}

// Data from the host, to the chip until the device is pulled out.
void Take(Device& d, libusb_transfer& t) {
    int taken = 0;
    for (; taken < t.length; ++taken) {
        if (d.faults.unplug_after_bytes >= 0 &&
            static_cast<long>(d.written.size()) >= d.faults.unplug_after_bytes) {
            Unplug(d);
            break;
        }
        d.written.push_back(t.buffer[taken]);
        ChipReceive(d, t.buffer[taken]);
    }
    d.idle_reads = 0;
    t.actual_length = taken;
    t.status = d.present ? LIBUSB_TRANSFER_COMPLETED : LIBUSB_TRANSFER_NO_DEVICE;
}

void Complete(libusb_transfer& t) {
    Device& d = Of(t.dev_handle);
    t.actual_length = 0;
    t.status = LIBUSB_TRANSFER_COMPLETED;
    auto& cancelled = Cancelled();
    if (const auto it = std::find(cancelled.begin(), cancelled.end(), &t); it != cancelled.end()) {
        cancelled.erase(it);
        t.status = LIBUSB_TRANSFER_CANCELLED;
    } else if (!d.present) {
        t.status = LIBUSB_TRANSFER_NO_DEVICE;
    } else if (d.faults.timeouts > 0) {
        --d.faults.timeouts;
        t.status = LIBUSB_TRANSFER_TIMED_OUT;
    } else if ((t.endpoint & LIBUSB_ENDPOINT_IN) != 0) {
        Answer(d, t);
    } else {
        Take(d, t);
    }
}

int HandleEvents() {
    std::vector<libusb_transfer*> batch;
    batch.swap(Pending());
    // What was written reaches the chip before its answer is collected.
    std::stable_partition(batch.begin(), batch.end(), [](const libusb_transfer* t) {
        return (t->endpoint & LIBUSB_ENDPOINT_IN) == 0;
    });
    for (libusb_transfer* t : batch) {
        Complete(*t);
        t->callback(t);  // may submit it again, for the next round
    }
    return 0;
}

}  // namespace

std::vector<ControlRequest> Device::Requests(std::uint8_t request) const {
    std::vector<ControlRequest> found;
    for (const auto& c : controls) {
        if (c.request == request) found.push_back(c);
    }
    return found;
}

Device& Bus::Add(Device device) {
    devices.push_back(std::make_unique<Device>(std::move(device)));
    UsbDevices()[devices.back().get()].device = devices.back().get();
    return *devices.back();
}

void Bus::Clear() {
    devices.clear();
    calls.clear();
    UsbDevices().clear();
    Pending().clear();
    Cancelled().clear();
    contexts = 0;
    transfers_alive = 0;
    configs_alive = 0;
    init_error = 0;
    on_close = nullptr;
}

Device& Bus::Find(const std::string& serial) {
    for (auto& d : devices) {
        if (d->serial == serial) return *d;
    }
    throw std::out_of_range("no stand-in device " + serial);
}

Bus& TheBus() {
    static Bus bus;
    return bus;
}

}  // namespace usb_stand_in

using usb_stand_in::Count;
using usb_stand_in::Device;
using usb_stand_in::TheBus;

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** ctx) {
    Count("libusb_init");
    if (TheBus().init_error != 0) return TheBus().init_error;
    ++TheBus().contexts;
    *ctx = new libusb_context;
    return 0;
}

void LIBUSB_CALL libusb_exit(libusb_context* ctx) {
    Count("libusb_exit");
    --TheBus().contexts;
    delete ctx;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list) {
    Count("libusb_get_device_list");
    std::vector<libusb_device*> present;
    for (auto& d : TheBus().devices) {
        if (!d->present) continue;
        ++d->refs;
        present.push_back(&usb_stand_in::UsbDevices()[d.get()]);
    }
    auto* array =
        static_cast<libusb_device**>(std::calloc(present.size() + 1, sizeof(libusb_device*)));
    std::copy(present.begin(), present.end(), array);
    *list = array;
    return static_cast<ssize_t>(present.size());
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref_devices) {
    Count("libusb_free_device_list");
    if (list == nullptr) return;
    for (libusb_device** d = list; unref_devices != 0 && *d != nullptr; ++d) --(*d)->device->refs;
    std::free(list);
}

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* dev) {
    ++dev->device->refs;
    return dev;
}

void LIBUSB_CALL libusb_unref_device(libusb_device* dev) {
    if (dev != nullptr) --dev->device->refs;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* desc) {
    Count("libusb_get_device_descriptor");
    const Device& d = *dev->device;
    *desc = {};
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->bMaxPacketSize0 = d.kind == usb_stand_in::ChipKind::Ft232h ? 64 : 8;
    desc->idVendor = usb_stand_in::kFtdiVendor;
    desc->idProduct = d.Product();
    desc->bcdDevice = d.BcdDevice();
    desc->iManufacturer = 1;
    desc->iProduct = 2;
    desc->iSerialNumber = d.serial.empty() ? 0 : 3;
    desc->bNumConfigurations = 1;
    return 0;
}

int LIBUSB_CALL libusb_get_config_descriptor(libusb_device* dev, uint8_t config_index,
                                             libusb_config_descriptor** config) {
    Count("libusb_get_config_descriptor");
    if (config_index != 0) return LIBUSB_ERROR_NOT_FOUND;
    auto* holder = new usb_stand_in::ConfigHolder;
    for (int i = 0; i < 2; ++i) {
        libusb_endpoint_descriptor& e = holder->endpoints[i];
        e.bLength = LIBUSB_DT_ENDPOINT_SIZE;
        e.bDescriptorType = LIBUSB_DT_ENDPOINT;
        e.bEndpointAddress = i == 0 ? 0x81 : 0x02;
        e.bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
        e.wMaxPacketSize = dev->device->PacketSize();
    }
    holder->altsetting.bNumEndpoints = 2;
    holder->altsetting.bInterfaceClass = LIBUSB_CLASS_VENDOR_SPEC;
    holder->altsetting.endpoint = holder->endpoints;
    holder->interface.altsetting = &holder->altsetting;
    holder->interface.num_altsetting = 1;
    holder->config.bLength = LIBUSB_DT_CONFIG_SIZE;
    holder->config.bDescriptorType = LIBUSB_DT_CONFIG;
    holder->config.bNumInterfaces = 1;
    holder->config.bConfigurationValue = 1;
    holder->config.interface = &holder->interface;
    ++TheBus().configs_alive;
    *config = &holder->config;
    return 0;
}

void LIBUSB_CALL libusb_free_config_descriptor(libusb_config_descriptor* config) {
    if (config == nullptr) return;
    --TheBus().configs_alive;
    // The config is the holder's first member.
    delete reinterpret_cast<usb_stand_in::ConfigHolder*>(config);
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* dev) {
    Count("libusb_get_bus_number");
    return dev->device->bus;
}

uint8_t LIBUSB_CALL libusb_get_port_number(libusb_device* dev) {
    Count("libusb_get_port_number");
    return dev->device->ports.empty() ? 0 : dev->device->ports.back();
}

int LIBUSB_CALL libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers,
                                        int port_numbers_len) {
    Count("libusb_get_port_numbers");
    const auto& ports = dev->device->ports;
    if (static_cast<int>(ports.size()) > port_numbers_len) return LIBUSB_ERROR_OVERFLOW;
    std::copy(ports.begin(), ports.end(), port_numbers);
    return static_cast<int>(ports.size());
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev) {
    Count("libusb_get_device_address");
    return dev->device->address;
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** dev_handle) {
    Count("libusb_open");
    Device& d = *dev->device;
    if (!d.present) return LIBUSB_ERROR_NO_DEVICE;
    if (d.faults.open_error != 0) return d.faults.open_error;
    ++d.handles;
    d.auto_detach = false;
    *dev_handle = new libusb_device_handle{dev};
    return 0;
}

libusb_device* LIBUSB_CALL libusb_get_device(libusb_device_handle* dev_handle) {
    Count("libusb_get_device");
    return dev_handle->device;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* dev_handle) {
    Count("libusb_close");
    if (dev_handle == nullptr) return;
    Device& d = usb_stand_in::Of(dev_handle);
    --d.handles;
    if (d.handles == 0) d.claimed = false;
    delete dev_handle;
    if (TheBus().on_close) TheBus().on_close(d);
}

int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle,
                                                   uint8_t desc_index, unsigned char* data,
                                                   int length) {
    Count("libusb_get_string_descriptor_ascii");
    const Device& d = usb_stand_in::Of(dev_handle);
    if (!d.present) return LIBUSB_ERROR_NO_DEVICE;
    // Index 0 is the table of languages, never a string.
    if (desc_index == 0) return LIBUSB_ERROR_INVALID_PARAM;
    std::string text;
    if (desc_index == 1) {
        text = "FTDI";
    } else if (desc_index == 2) {
        text = d.product_name;
    } else if (desc_index == 3 && !d.serial.empty()) {
        text = d.serial;
    } else {
        return LIBUSB_ERROR_PIPE;  // the device stalls a string it does not have
    }
    const int count = std::min(static_cast<int>(text.size()), length - 1);
    std::memcpy(data, text.data(), static_cast<std::size_t>(count));
    data[count] = 0;
    return count;
}

int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle* dev_handle, int) {
    Count("libusb_kernel_driver_active");
    return usb_stand_in::Of(dev_handle).serial_driver ? 1 : 0;
}

int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle* dev_handle, int) {
    Count("libusb_detach_kernel_driver");
    Device& d = usb_stand_in::Of(dev_handle);
    if (!d.present) return LIBUSB_ERROR_NO_DEVICE;
    if (d.faults.detach_errno != 0) {
        errno = d.faults.detach_errno;
        return LIBUSB_ERROR_OTHER;
    }
    if (d.serial_driver) {
        d.serial_driver = false;
        return 0;
    }
    errno = ENODATA;  // no driver bound to it
    return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle* dev_handle, int enable) {
    Count("libusb_set_auto_detach_kernel_driver");
    usb_stand_in::Of(dev_handle).auto_detach = enable != 0;
    return 0;
}

int LIBUSB_CALL libusb_get_configuration(libusb_device_handle* dev_handle, int* config) {
    Count("libusb_get_configuration");
    if (!usb_stand_in::Of(dev_handle).present) return LIBUSB_ERROR_NO_DEVICE;
    *config = 1;
    return 0;
}

int LIBUSB_CALL libusb_set_configuration(libusb_device_handle* dev_handle, int) {
    Count("libusb_set_configuration");
    return usb_stand_in::Of(dev_handle).present ? 0 : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* dev_handle, int) {
    Count("libusb_claim_interface");
    Device& d = usb_stand_in::Of(dev_handle);
    if (!d.present) return LIBUSB_ERROR_NO_DEVICE;
    if (d.faults.claim_error != 0) return d.faults.claim_error;
    if (d.serial_driver) {
        if (!d.auto_detach) return LIBUSB_ERROR_BUSY;  // the kernel's driver has it
        d.serial_driver = false;
    }
    d.claimed = true;
    d.was_claimed = true;
    return 0;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* dev_handle, int) {
    Count("libusb_release_interface");
    Device& d = usb_stand_in::Of(dev_handle);
    d.claimed = false;
    if (d.auto_detach && d.present) d.serial_driver = true;
    return d.present ? 0 : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t request_type,
                                        uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                                        unsigned char* data, uint16_t wLength, unsigned int) {
    Count("libusb_control_transfer");
    Device& d = usb_stand_in::Of(dev_handle);
    if (!d.present) return LIBUSB_ERROR_NO_DEVICE;
    const usb_stand_in::ControlRequest request{request_type, bRequest, wValue, wIndex};
    d.controls.push_back(request);
    usb_stand_in::ChipControl(d, request);
    if ((request_type & LIBUSB_ENDPOINT_IN) != 0 && data != nullptr) std::memset(data, 0, wLength);
    return wLength;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* dev_handle, unsigned char endpoint,
                                     unsigned char* data, int length, int* actual_length,
                                     unsigned int timeout) {
    Count("libusb_bulk_transfer");
    libusb_transfer t{};
    t.dev_handle = dev_handle;
    t.endpoint = endpoint;
    t.buffer = data;
    t.length = length;
    t.timeout = timeout;
    usb_stand_in::Complete(t);
    if (actual_length != nullptr) *actual_length = t.actual_length;
    switch (t.status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return 0;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return LIBUSB_ERROR_TIMEOUT;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return LIBUSB_ERROR_NO_DEVICE;
        default:
            return LIBUSB_ERROR_IO;
    }
}

libusb_transfer* LIBUSB_CALL libusb_alloc_transfer(int iso_packets) {
    Count("libusb_alloc_transfer");
    const std::size_t size = sizeof(libusb_transfer) + static_cast<std::size_t>(iso_packets) *
                                                           sizeof(libusb_iso_packet_descriptor);
    ++TheBus().transfers_alive;
    return static_cast<libusb_transfer*>(std::calloc(1, size));
}

void LIBUSB_CALL libusb_free_transfer(libusb_transfer* transfer) {
    Count("libusb_free_transfer");
    if (transfer == nullptr) return;
    --TheBus().transfers_alive;
    std::free(transfer);
}

int LIBUSB_CALL libusb_submit_transfer(libusb_transfer* transfer) {
    Count("libusb_submit_transfer");
    if (!usb_stand_in::Of(transfer->dev_handle).present) return LIBUSB_ERROR_NO_DEVICE;
    usb_stand_in::Pending().push_back(transfer);
    return 0;
}

int LIBUSB_CALL libusb_cancel_transfer(libusb_transfer* transfer) {
    Count("libusb_cancel_transfer");
    auto& pending = usb_stand_in::Pending();
    if (std::find(pending.begin(), pending.end(), transfer) == pending.end()) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    usb_stand_in::Cancelled().push_back(transfer);
    return 0;
}

int LIBUSB_CALL libusb_handle_events_timeout(libusb_context*, timeval*) {
    Count("libusb_handle_events_timeout");
    return usb_stand_in::HandleEvents();
}

int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context*, timeval*, int*) {
    Count("libusb_handle_events_timeout_completed");
    return usb_stand_in::HandleEvents();
}

}  // extern "C"
