#include "hardware/port_access.hpp"

#include <csignal>
#include <cstdio>
#include <exception>

#include "hardware/cable_definition.hpp"
#include "hardware/cable_ports.hpp"

namespace vertanum::hardware {

namespace {
std::unique_ptr<PortBackend> g_backend;
volatile std::sig_atomic_t g_interrupt = 0;

void NoteInterrupt(int signal_number) {
    g_interrupt = signal_number;
}

// An interrupted run gives the cable back before the process ends: the signal only leaves a
// note (nothing else is safe inside a handler), and the next use of the port acts on it.
void ActOnInterrupt() {
    const int signal_number = g_interrupt;
    if (signal_number == 0) return;
    g_interrupt = 0;
    if (g_backend != nullptr) g_backend->Close();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}
}  // namespace

void ReleaseCableOnInterrupt() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, NoteInterrupt);
    }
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
}

PortBackend* BoundPortBackend() {
    return g_backend.get();
}

bool OpenTVicPort() {
    return g_backend != nullptr && g_backend->Open();
}

void CloseTVicPort() {
    if (g_backend != nullptr) g_backend->Close();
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
    ActOnInterrupt();
    if (g_backend != nullptr) g_backend->SetPin(pin, level);
}

bool GetPin(std::uint8_t pin) {
    ActOnInterrupt();
    return g_backend != nullptr && g_backend->GetPin(pin);
}

std::vector<std::string> PortProblems() {
    return g_backend != nullptr ? g_backend->Problems() : std::vector<std::string>{};
}

std::string GetPortDescription() {
    return g_backend != nullptr ? g_backend->PortDescription() : std::string();
}

std::string SelectedPortProblem() {
    return g_backend != nullptr ? g_backend->SelectedPortProblem() : "Порт не открыт.";
}

void LetGoOfPort() {
    if (g_backend != nullptr) g_backend->LetGo();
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
    ActOnInterrupt();
    return IsDriverOpened() ? g_backend->BytePath() : nullptr;
}

ScopedPortLibrary::ScopedPortLibrary(std::unique_ptr<PortBackend> backend) {
    UnloadPortLibrary();
    g_backend = std::move(backend);
}

ScopedPortLibrary::~ScopedPortLibrary() {
    UnloadPortLibrary();
}

}  // namespace vertanum::hardware
