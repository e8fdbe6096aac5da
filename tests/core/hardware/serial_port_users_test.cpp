#include "hardware/serial_port_users.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.hpp"

using namespace vertanum::hardware;
namespace fs = std::filesystem;

namespace {

// A system as /sys and /proc show it: an FT232R at 1-1.4 whose serial driver made ttyUSB0, a
// CDC adapter at 1-2 made ttyACM0 (in its "tty" folder), a device at 1-3 without a serial port;
// minicom holds ttyUSB0, a shell only its terminal, a process without fds it may read, and an
// entry that is no process.
class SystemTree {
  public:
    SystemTree() {
        Folder("sys/bus/usb/devices/1-1.4:1.0/ttyUSB0");
        Folder("sys/bus/usb/devices/1-2:1.0/tty/ttyACM0");
        Folder("sys/bus/usb/devices/1-3:1.0");
        Process(4242, "minicom", {"/dev/null", "/dev/ttyUSB0"});
        Process(77, "bash", {"/dev/pts/1"});
        Process(99, "screen", {"/dev/ttyACM0", "/dev/ttyACM0"});
        Folder("proc/5");  // gone, or another user's: no fd folder to read
        Folder("proc/self/fd");
    }
    fs::path Root() const { return folder_.Path(""); }
    void Process(int pid, const std::string& name, const std::vector<std::string>& fds) {
        const std::string process = "proc/" + std::to_string(pid);
        Folder(process + "/fd");
        folder_.Write(process + "/comm", name + "\n");
        for (std::size_t i = 0; i < fds.size(); ++i) {
            fs::create_symlink(fds[i], folder_.Path(process + "/fd/" + std::to_string(i)));
        }
    }

  private:
    void Folder(const std::string& path) { fs::create_directories(folder_.Path(path)); }
    vertanum::testing::TempFolder folder_;
};

}  // namespace

TEST(SerialPortUsers, TheProgramsHoldingTheSerialPortOfAUsbInterfaceAreFound) {
    SystemTree system;
    struct Case {
        const char* place;
        int interface_number;
        std::vector<SerialPortUser> users;
    } cases[] = {
        {"1-1.4", 0, {{4242, "minicom", "/dev/ttyUSB0"}}},
        {"1-2", 0, {{99, "screen", "/dev/ttyACM0"}}},  // once, though it has two fds on it
        {"1-3", 0, {}},                                // no serial port made of it
        {"1-1.4", 1, {}},                              // another interface
        {"1-9", 0, {}},                                // not on the bus
        {"", 0, {}},                                   // place unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.place) + ":" + std::to_string(c.interface_number));
        EXPECT_EQ(SerialPortUsers(system.Root(), c.place, c.interface_number), c.users);
    }
    system.Process(4300, "picocom", {"/dev/ttyUSB0"});
    EXPECT_EQ(SerialPortUsers(system.Root(), "1-1.4", 0),
              (std::vector<SerialPortUser>{{4242, "minicom", "/dev/ttyUSB0"},
                                           {4300, "picocom", "/dev/ttyUSB0"}}));
    EXPECT_TRUE(SerialPortUsers(system.Root() / "nothing", "1-1.4", 0).empty());
}
