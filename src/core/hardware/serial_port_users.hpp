#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vertanum::hardware {

// A program that has a serial port open.
struct SerialPortUser {
    int pid = 0;
    std::string program;  // its name as the kernel keeps it (/proc/PID/comm)
    std::string port;     // "/dev/ttyUSB0"
    bool operator==(const SerialPortUser&) const = default;
};

// The programs holding open the serial port that the kernel made of interface `interface_number`
// of the USB device at `place` on the bus ("1-1.4"): a terminal left open on an adapter. Taking
// the adapter for bit-bang would cut that terminal off without a word, so the cable is refused
// as busy instead. `root` is where /sys and /proc are found ("/" on a running system). Processes
// this user may not look at are not seen: their ports are taken as before.
std::vector<SerialPortUser> SerialPortUsers(const std::filesystem::path& root,
                                            const std::string& place, int interface_number);

}  // namespace vertanum::hardware
