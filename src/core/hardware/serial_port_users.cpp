/*
 * Finds which processes hold open the tty device that the kernel made of one USB interface,
 * reading sysfs and procfs under a given root. TtysOf lists the interface's tty nodes sorted, so
 * SerialPortUsers can binary-search each process's open-descriptor links against them. A process
 * is listed once, with its comm name, and the list is ordered by process number. Any folder or
 * link that cannot be read is skipped rather than reported.
 */
#include "hardware/serial_port_users.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

namespace vertanum::hardware {

namespace {

namespace fs = std::filesystem;

// The tty devices the kernel made of the interface: ftdi_sio puts them in the interface's own
// folder (ttyUSB0), cdc-acm in its "tty" subfolder (ttyACM0).
std::vector<std::string> TtysOf(const fs::path& interface_folder) {
    std::vector<std::string> ttys;
    for (const fs::path& folder : {interface_folder, interface_folder / "tty"}) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Only names starting with "tty" and longer than those three letters count, so the
            // "tty" subfolder itself is not taken for a device.
            if (name.rfind("tty", 0) == 0 && name.size() > 3) ttys.push_back("/dev/" + name);
        }
    }
    // Sorted for the binary search in SerialPortUsers.
    std::sort(ttys.begin(), ttys.end());
    return ttys;
}

// A process's folder is named by its number.
bool ProcessNumber(const std::string& name, int& pid) {
    const char* end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data(), end, pid);
    // The whole name must parse as a positive number, so entries such as "self" are skipped.
    return error == std::errc() && at == end && pid > 0;
}

std::string ProgramName(const fs::path& process) {
    std::ifstream comm(process / "comm");
    std::string name;
    // Only the first line is kept; an unreadable file gives an empty name.
    std::getline(comm, name);
    return name;
}

}  // namespace

std::vector<SerialPortUser> SerialPortUsers(const fs::path& root, const std::string& place,
                                            int interface_number) {
    std::vector<SerialPortUser> users;
    if (place.empty()) return users;
    const std::vector<std::string> ttys =
        TtysOf(root / "sys/bus/usb/devices" / (place + ":1." + std::to_string(interface_number)));
    if (ttys.empty()) return users;
    std::error_code error;
    for (fs::directory_iterator process(root / "proc", error), end; !error && process != end;
         process.increment(error)) {
        int pid = 0;
        if (!ProcessNumber(process->path().filename().string(), pid)) continue;
        std::error_code fd_error;
        // An unreadable fd folder only ends the scan of that one process.
        for (fs::directory_iterator fd(process->path() / "fd", fd_error), fd_end;
             !fd_error && fd != fd_end; fd.increment(fd_error)) {
            std::error_code link_error;
            const std::string target = fs::read_symlink(fd->path(), link_error).string();
            if (link_error || !std::binary_search(ttys.begin(), ttys.end(), target)) continue;
            users.push_back({pid, ProgramName(process->path()), target});
            // One entry per process, for the first of its descriptors that points at the port.
            break;
        }
    }
    std::sort(users.begin(), users.end(),
              [](const SerialPortUser& a, const SerialPortUser& b) { return a.pid < b.pid; });
    return users;
}

}  // namespace vertanum::hardware
