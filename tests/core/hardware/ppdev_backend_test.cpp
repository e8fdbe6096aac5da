#include "hardware/ppdev_backend.hpp"

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

using namespace vertanum::hardware;

namespace {

// Stands in for /dev, the ioctl calls of ppdev and /proc. Like the kernel, a claim of a port that
// another driver holds (its name in devices/active) would sleep until the holder lets go: here
// that fails the test.
struct FakePorts {
    std::vector<std::string> devices;
    std::map<std::string, int> open_errors;  // path -> errno
    std::map<std::string, std::string> files;
    unsigned char status = 0;
    int claim_error = 0;
    // Data lines that read high whatever is written (another device driving them).
    unsigned char stuck_high = 0;
    std::vector<std::pair<int, unsigned long>> calls;
    std::vector<unsigned char> data_writes;
    std::vector<int> closed;
    std::map<int, std::string> paths;
};

class FakeSystem : public PpdevSystem {
  public:
    explicit FakeSystem(FakePorts& ports) : p_(ports) {}
    std::vector<std::string> ListDevices() override { return p_.devices; }
    int Open(const std::string& path) override {
        if (auto it = p_.open_errors.find(path); it != p_.open_errors.end()) return -it->second;
        const int fd = 10 + static_cast<int>(p_.paths.size());
        p_.paths[fd] = path;
        return fd;
    }
    void Close(int fd) override { p_.closed.push_back(fd); }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        p_.calls.emplace_back(fd, request);
        if (request == PPCLAIM) {
            const std::string name = p_.paths[fd].substr(5);  // "/dev/parport0" -> "parport0"
            const auto active = p_.files.find("/proc/sys/dev/parport/" + name + "/devices/active");
            if (active != p_.files.end() && active->second != "none\n") {
                ADD_FAILURE() << "PPCLAIM on " << name << " would wait for " << active->second;
            }
            return -p_.claim_error;
        }
        if (request == PPWDATA) p_.data_writes.push_back(*static_cast<unsigned char*>(argument));
        if (request == PPRSTATUS) *static_cast<unsigned char*>(argument) = p_.status;
        if (request == PPRDATA) {
            // A data register reads back what was last written to it.
            const unsigned char written = p_.data_writes.empty() ? 0 : p_.data_writes.back();
            *static_cast<unsigned char*>(argument) = written | p_.stuck_high;
        }
        return 0;
    }
    std::optional<std::string> ReadText(const std::string& path) override {
        if (auto it = p_.files.find(path); it != p_.files.end()) return it->second;
        return std::nullopt;
    }

  private:
    FakePorts& p_;
};

int CallsOf(const FakePorts& p, unsigned long request) {
    int n = 0;
    for (const auto& c : p.calls) n += c.second == request ? 1 : 0;
    return n;
}

}  // namespace

// Port N + 1 is /dev/parportN whether or not the ones before it open: a stored choice keeps
// naming the same port when the user's permissions change. Each says why it cannot be used.
TEST(PpdevPort, PortNumbersFollowTheDeviceNumbersAndEachSaysWhyItCannotBeUsed) {
    FakePorts ports;
    ports.devices = {"parport2", "lp0", "parport0", "parportx"};
    ports.open_errors["/dev/parport0"] = EACCES;
    ports.files["/proc/sys/dev/parport/parport2/base-addr"] = "888\t1912\n";
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    ASSERT_TRUE(backend.Open());
    EXPECT_EQ(backend.PortCount(), 3);
    ASSERT_EQ(backend.Problems().size(), 1u);
    EXPECT_NE(backend.Problems()[0].find("/dev/parport0"), std::string::npos);
    EXPECT_NE(backend.Problems()[0].find("группу lp"), std::string::npos);
    backend.SelectPort(3);
    EXPECT_EQ(backend.BaseAddress(), 0x378);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 0) << "showing the base address claims nothing";

    struct Case {
        std::uint8_t number;
        const char* problem;  // a part of it; "" for a port that is ours
    } cases[] = {{1, "группу lp"}, {2, "/dev/parport1 не найден"}, {3, ""}, {4, "не выбран"}};
    for (const auto& c : cases) {
        backend.SelectPort(c.number);
        const std::string problem = backend.SelectedPortProblem();
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << int(c.number);
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos)
                << int(c.number) << ": " << problem;
        }
    }
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 1) << "only the port that opened was claimed";
}

// The port-free wait reads the lines back from the port, not from what the program meant to
// drive: a line that another device holds high is seen high.
TEST(PpdevPort, OutputPinsOfAClaimedPortAreReadBackFromTheDataRegister) {
    FakePorts ports;
    ports.devices = {"parport0"};
    ports.stuck_high = 0x04;  // pin 4
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    backend.SelectPort(1);
    for (std::uint8_t pin = 2; pin <= 9; ++pin) backend.SetPin(pin, false);
    EXPECT_TRUE(backend.GetPin(4));
    EXPECT_FALSE(backend.GetPin(5));
    EXPECT_GT(CallsOf(ports, PPRDATA), 0);
    ports.stuck_high = 0;
    EXPECT_FALSE(backend.GetPin(4));
}

TEST(PpdevPort, NoDevicesAtAllIsExplained) {
    FakePorts ports;
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    EXPECT_TRUE(backend.Open());
    EXPECT_EQ(backend.PortCount(), 0);
    ASSERT_EQ(backend.Problems().size(), 1u);
    EXPECT_NE(backend.Problems()[0].find("ppdev"), std::string::npos);
}

TEST(PpdevPort, OnePinChangeIsOneDataRegisterWrite) {
    FakePorts ports;
    ports.devices = {"parport0"};
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    backend.SelectPort(1);
    backend.SetPin(9, true);
    backend.SetPin(6, true);
    backend.SetPin(9, false);
    backend.SetPin(2, true);
    backend.SetPin(1, true);   // not a data pin
    backend.SetPin(10, true);  // an input
    EXPECT_EQ(ports.data_writes, (std::vector<unsigned char>{0x80, 0x90, 0x10, 0x11}));
    EXPECT_TRUE(backend.GetPin(6));
    EXPECT_FALSE(backend.GetPin(9));
}

TEST(PpdevPort, StatusPinsAnswerConnectorLevels) {
    struct Case {
        unsigned char status;
        bool miso, busy, paper;
    } cases[] = {
        // BUSY is inverted on its way into the register: a clear bit is a high pin.
        {0x00, false, true, false},
        {PARPORT_STATUS_BUSY, false, false, false},
        {PARPORT_STATUS_ACK, true, true, false},
        {PARPORT_STATUS_PAPEROUT | PARPORT_STATUS_BUSY, false, false, true},
        {0xF8, true, false, true},
    };
    for (const auto& c : cases) {
        FakePorts ports;
        ports.devices = {"parport0"};
        ports.status = c.status;
        PpdevBackend backend(std::make_unique<FakeSystem>(ports));
        backend.Open();
        backend.SelectPort(1);
        EXPECT_EQ(backend.GetPin(10), c.miso) << int(c.status);
        EXPECT_EQ(backend.GetPin(11), c.busy) << int(c.status);
        EXPECT_EQ(backend.GetPin(12), c.paper) << int(c.status);
    }
}

TEST(PpdevPort, APortIsClaimedWhenItsPinsAreFirstUsedAndReleasedAfterwards) {
    FakePorts ports;
    ports.devices = {"parport0", "parport1"};
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    backend.SelectPort(1);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 0) << "selecting alone claims nothing";
    backend.GetPin(10);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 1);
    backend.SelectPort(1);
    backend.SetPin(6, true);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 1) << "selecting the same port again keeps the claim";
    backend.SelectPort(2);
    EXPECT_EQ(CallsOf(ports, PPRELEASE), 1);
    backend.Init();
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 2);
    EXPECT_EQ(CallsOf(ports, PPWCONTROL), 1);
    backend.Close();
    EXPECT_EQ(CallsOf(ports, PPRELEASE), 2);
    EXPECT_EQ(ports.closed.size(), 2u);
    EXPECT_FALSE(backend.IsOpen());
}

TEST(PpdevPort, APortAnotherDriverHoldsIsNotClaimedAndSaysWhoHasIt) {
    FakePorts ports;
    ports.devices = {"parport0"};
    const std::string active = "/proc/sys/dev/parport/parport0/devices/active";
    ports.files[active] = "lp0\n";
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    for (int attempt = 0; attempt < 3; ++attempt) {
        backend.SelectPort(1);
        backend.Init();
        backend.SetPin(9, true);
        EXPECT_FALSE(backend.GetPin(10));
    }
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 0);
    EXPECT_TRUE(ports.data_writes.empty());
    ASSERT_EQ(backend.Problems().size(), 1u) << "one sentence however often it is tried";
    EXPECT_NE(backend.Problems()[0].find("/dev/parport0 занят"), std::string::npos);
    EXPECT_NE(backend.Problems()[0].find("lp0"), std::string::npos);
    EXPECT_EQ(backend.SelectedPortProblem(), backend.Problems()[0]);

    // Once the holder lets go, the next selection claims it and the sentence goes.
    ports.files[active] = "none\n";
    backend.SelectPort(1);
    backend.SetPin(6, true);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 1);
    EXPECT_EQ(ports.data_writes, (std::vector<unsigned char>{0x90}));
    EXPECT_TRUE(backend.Problems().empty());
}

TEST(PpdevPort, AFailedClaimIsReportedOnceAndLeavesThePortAlone) {
    FakePorts ports;
    ports.devices = {"parport0"};
    ports.claim_error = EIO;
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    backend.SelectPort(1);
    backend.SetPin(9, true);
    backend.SetPin(6, true);
    EXPECT_FALSE(backend.GetPin(10));
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 1) << "not tried again before the next selection";
    backend.SelectPort(1);
    backend.Init();
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 2);
    EXPECT_EQ(CallsOf(ports, PPWCONTROL), 0);
    EXPECT_TRUE(ports.data_writes.empty());
    ASSERT_EQ(backend.Problems().size(), 1u);
    EXPECT_NE(backend.Problems()[0].find("/dev/parport0 не удалось занять"), std::string::npos);
    EXPECT_EQ(backend.SelectedPortProblem(), backend.Problems()[0]);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 2) << "asking why does not try again";
}

TEST(PpdevPort, LevelsSetBeforeAClaimReachThePortWithIt) {
    FakePorts ports;
    ports.devices = {"parport0"};
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    // A driver created before any port is selected sets its pins.
    backend.SetPin(6, false);
    backend.SetPin(9, true);
    EXPECT_TRUE(backend.GetPin(9)) << "kept in memory";
    EXPECT_FALSE(backend.GetPin(6));
    EXPECT_TRUE(ports.data_writes.empty());
    backend.SelectPort(1);
    EXPECT_TRUE(ports.data_writes.empty());
    backend.Init();
    EXPECT_EQ(ports.data_writes, (std::vector<unsigned char>{0x80}));
    EXPECT_EQ(CallsOf(ports, PPRDATA), 0) << "what the port showed before does not replace them";
    EXPECT_TRUE(backend.GetPin(9));
    backend.SetPin(9, false);
    EXPECT_EQ(ports.data_writes, (std::vector<unsigned char>{0x80, 0x00}));
}

TEST(PpdevPort, LettingGoReleasesThePortUntilItsPinsAreUsedAgain) {
    FakePorts ports;
    ports.devices = {"parport0"};
    const std::string active = "/proc/sys/dev/parport/parport0/devices/active";
    PpdevBackend backend(std::make_unique<FakeSystem>(ports));
    backend.Open();
    backend.SelectPort(1);
    backend.SetPin(9, true);
    ASSERT_EQ(CallsOf(ports, PPCLAIM), 1);
    backend.LetGo();
    EXPECT_EQ(CallsOf(ports, PPRELEASE), 1);
    EXPECT_TRUE(backend.GetPin(9)) << "the levels stay in memory";
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 1);
    backend.SetPin(6, true);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 2) << "used again, claimed again";
    EXPECT_EQ(ports.data_writes, (std::vector<unsigned char>{0x80, 0x90}));

    // A port that was busy is tried afresh after letting go, without another selection.
    backend.LetGo();
    ports.files[active] = "lp0\n";
    backend.SetPin(6, false);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 2);
    EXPECT_EQ(backend.Problems().size(), 1u);
    backend.LetGo();
    ports.files[active] = "none\n";
    backend.SetPin(6, true);
    EXPECT_EQ(CallsOf(ports, PPCLAIM), 3);
    EXPECT_TRUE(backend.Problems().empty());
}
