#include "hardware/port_access.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>

#include "hardware/cable_definition.hpp"
#include "hardware/cable_ports.hpp"

namespace vertanum::hardware {

namespace {
std::unique_ptr<PortBackend> g_backend;

// Shared with the signal handler: atomics that need no lock are safe there.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
// The interrupt noted and not yet acted on (0: none).
std::atomic<int> g_interrupt{0};
// Whether the bound backend may hold a cable: from a pin operation until the port is let go.
std::atomic<bool> g_cable_in_use{false};
// A pipe the handler writes a byte into when it notes an interrupt; -1 until asked for.
std::atomic<int> g_notice_read{-1};
std::atomic<int> g_notice_write{-1};

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

void EndAsTheSignalWould(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

// Nothing but async-signal-safe calls here. A cable that may be held is given back by the
// program's own thread at its next step; without one the signal does at once what it would
// have done.
void NoteInterrupt(int signal_number) {
    if (!g_cable_in_use.load()) {
        // Blocked while its handler runs, the signal ends the process once the handler returns.
        EndAsTheSignalWould(signal_number);
        return;
    }
    const int saved_errno = errno;
    g_interrupt.store(signal_number);
    if (const int notice = g_notice_write.load(); notice >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(notice, &byte, 1);
    }
    errno = saved_errno;
}

// Marks the cable as possibly held before the backend is asked anything that may take it.
PortBackend* Using() {
    ActOnInterrupt();
    if (g_backend != nullptr) g_cable_in_use.store(true);
    return g_backend.get();
}

// The cable is given back: an interrupt noted meanwhile is acted on now.
void NoLongerUsing() {
    g_cable_in_use.store(false);
    ActOnInterrupt();
}
}  // namespace

void ReleaseCableOnInterrupt() {
    for (const int signal_number : kInterrupts) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = NoteInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal_number, &action, nullptr);
    }
}

int InterruptNoticeDescriptor() {
    if (g_notice_read.load() < 0) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        g_notice_write.store(ends[1]);
        g_notice_read.store(ends[0]);
    }
    return g_notice_read.load();
}

void ActOnInterrupt() {
    const int signal_number = g_interrupt.exchange(0);
    if (signal_number == 0) return;
    if (const int notice = g_notice_read.load(); notice >= 0) {
        char bytes[64];
        while (::read(notice, bytes, sizeof bytes) > 0) {
        }
    }
    if (g_backend != nullptr) g_backend->Close();
    g_cable_in_use.store(false);
    EndAsTheSignalWould(signal_number);
}

bool LoadPortLibrary(Messages& messages) {
    return LoadPortLibrary(messages, [] { return MakeCablePorts(DefaultCableFilePath()); });
}

bool LoadPortLibrary(Messages& messages, const PortBackendFactory& factory) {
    UnloadPortLibrary();
    try {
        if (factory) g_backend = factory();
    } catch (const std::exception&) {
        g_backend.reset();
    }
    if (g_backend == nullptr) {
        messages.Error(kPortLibraryError);
        return false;
    }
    return true;
}

void UnloadPortLibrary() {
    if (g_backend != nullptr && g_backend->IsOpen()) g_backend->Close();
    g_backend.reset();
    NoLongerUsing();
}

PortBackend* BoundPortBackend() {
    return g_backend.get();
}

bool OpenTVicPort() {
    return g_backend != nullptr && g_backend->Open();
}

void CloseTVicPort() {
    if (g_backend != nullptr) g_backend->Close();
    NoLongerUsing();
}

bool IsDriverOpened() {
    return g_backend != nullptr && g_backend->IsOpen();
}

std::int16_t GetLPTNumPorts() {
    return IsDriverOpened() ? g_backend->PortCount() : 0;
}

void SetLPTNumber(std::uint8_t number) {
    if (IsDriverOpened()) g_backend->SelectPort(number);
}

std::uint16_t GetLPTBasePort() {
    return IsDriverOpened() ? g_backend->BaseAddress() : 0;
}

void LPTInit() {
    if (IsDriverOpened()) g_backend->Init();
}

void SetPin(std::uint8_t pin, bool level) {
    if (PortBackend* backend = Using()) backend->SetPin(pin, level);
}

bool GetPin(std::uint8_t pin) {
    PortBackend* backend = Using();
    return backend != nullptr && backend->GetPin(pin);
}

std::vector<std::string> PortProblems() {
    return g_backend != nullptr ? g_backend->Problems() : std::vector<std::string>{};
}

std::string GetPortDescription() {
    PortBackend* backend = Using();
    return backend != nullptr ? backend->PortDescription() : std::string();
}

std::string SelectedPortProblem() {
    PortBackend* backend = Using();
    return backend != nullptr ? backend->SelectedPortProblem() : "Порт не открыт.";
}

void LetGoOfPort() {
    if (g_backend != nullptr) g_backend->LetGo();
    NoLongerUsing();
}

std::string GetPortName() {
    if (!IsDriverOpened()) return {};
    std::string name = g_backend->PortName();
    if (!name.empty()) return name;
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(g_backend->BaseAddress()));
    return std::string("Порт ") + text + "H";
}

std::string GetPortKey() {
    if (!IsDriverOpened()) return {};
    std::string key = g_backend->PortKey();
    if (!key.empty()) return key;
    char text[16];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(g_backend->BaseAddress()));
    return std::string("lpt:") + text;
}

SpiBytePath* PortBytePath() {
    PortBackend* backend = Using();
    return backend != nullptr && backend->IsOpen() ? backend->BytePath() : nullptr;
}

ScopedPortLibrary::ScopedPortLibrary(std::unique_ptr<PortBackend> backend) {
    UnloadPortLibrary();
    g_backend = std::move(backend);
}

ScopedPortLibrary::~ScopedPortLibrary() {
    UnloadPortLibrary();
}

}  // namespace vertanum::hardware
