#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/messages.hpp"
#include "hardware/spi_byte_path.hpp"

namespace vertanum::hardware {

// Pins as numbered on the 25-pin connector; a level is true when the pin is high there.
inline constexpr std::uint8_t kPinLoopDrive1 = 2;
inline constexpr std::uint8_t kPinLoopDrive2 = 3;
inline constexpr std::uint8_t kPinSck = 6;
inline constexpr std::uint8_t kPinMosi = 7;
inline constexpr std::uint8_t kPinReset = 9;
inline constexpr std::uint8_t kPinMiso = 10;
inline constexpr std::uint8_t kPinLoopSense1 = 11;
inline constexpr std::uint8_t kPinLoopSense2 = 12;

// What reaches the programming cable: the parallel ports through ppdev, the GPIO and USB
// cables, or the simulated cable.
class PortBackend {
  public:
    virtual ~PortBackend() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Ports that may be used, numbered from 1.
    virtual std::int16_t PortCount() = 0;
    virtual void SelectPort(std::uint8_t number) = 0;
    virtual std::uint16_t BaseAddress() = 0;
    virtual void Init() = 0;
    // Output pins 2 to 9; other pins are ignored.
    virtual void SetPin(std::uint8_t pin, bool level) = 0;
    // Pins 2 to 12 at the connector; an output pin answers the level it drives.
    virtual bool GetPin(std::uint8_t pin) = 0;
    // Why ports that exist were left out of the count, one sentence each, for the user.
    virtual std::vector<std::string> Problems() const { return {}; }
    // Empty when the selected port is ours to drive now (claimed where the system claims
    // ports); otherwise why it is not, in the words the port dialog uses.
    virtual std::string SelectedPortProblem() { return {}; }
    // A piece of work on the port (a programming run) is over: a backend that holds the port for
    // itself lets other programs have it until its pins are used again.
    virtual void LetGo() {}
    // The selected port as the user knows it again ("USB FT232R A50285BI"); empty for a parallel
    // port, which is named by its base address.
    virtual std::string PortName() { return {}; }
    // What stays the same for the selected port when devices are plugged in another order;
    // empty for a parallel port, which is known by its base address.
    virtual std::string PortKey() { return {}; }
    // What drives the selected port, for a cable test: the library, its version and the chip
    // found ("libftdi1, FT232R, синхронный bit-bang (состояние 3.00 мкс), …"); empty when
    // unknown.
    virtual std::string PortDescription() { return {}; }
    // The selected port clocks whole bytes itself; nullptr where the link sets every pin.
    virtual SpiBytePath* BytePath() { return nullptr; }
};

using PortBackendFactory = std::function<std::unique_ptr<PortBackend>()>;

inline constexpr const char* kPortLibraryError =
    "Ошибка при попытке использовать dll\rбиблиотеки портов";

// Binds the backend made by `factory` for the whole process. When it cannot be made the user is
// told, nothing stays bound and the driver counts as not open. Without a factory the real
// cables are bound: the parallel ports (ppdev), the GPIO cables of the user's cable file and the
// FTDI devices.
bool LoadPortLibrary(Messages& messages);
bool LoadPortLibrary(Messages& messages, const PortBackendFactory& factory);
// Closes and releases the bound backend, if any.
void UnloadPortLibrary();
// The bound backend, or nullptr.
PortBackend* BoundPortBackend();

// The operations the program uses; with nothing bound they do nothing and answer false or 0.
bool OpenTVicPort();
void CloseTVicPort();
bool IsDriverOpened();
std::int16_t GetLPTNumPorts();
void SetLPTNumber(std::uint8_t number);
std::uint16_t GetLPTBasePort();
void LPTInit();
void SetPin(std::uint8_t pin, bool level);
bool GetPin(std::uint8_t pin);
std::vector<std::string> PortProblems();
// The bound backend's SelectedPortProblem; with nothing bound, that the port is not open.
std::string SelectedPortProblem();
// The bound backend's LetGo; nothing when none is bound.
void LetGoOfPort();
// The selected port's name for a list: its own, else "Порт " + the base address as four
// upper-case hexadecimal digits + "H".
std::string GetPortName();
// The selected port's key: its own, else "lpt:" + the base address in hexadecimal.
std::string GetPortKey();
// The bound backend's PortDescription; empty with nothing bound.
std::string GetPortDescription();
// From now on an interrupt (SIGINT, SIGTERM, SIGHUP; one the process ignores stays ignored)
// ends the process as the signal would, but never with a cable held: while one may be (from a
// pin operation until the port is let go or closed) the signal is noted, and the next use of the
// port, letting it go or closing it, or ActOnInterrupt, first gives the cable back.
void ReleaseCableOnInterrupt();
// A descriptor that becomes readable when an interrupt has been noted, for a program whose thread
// waits on more than the port (the window's event loop): it then calls ActOnInterrupt. -1 when
// none could be made.
int InterruptNoticeDescriptor();
// When an interrupt has been noted: gives the cable back and ends the process as the signal
// would. Nothing otherwise.
void ActOnInterrupt();
// The selected port's byte path, or nullptr.
SpiBytePath* PortBytePath();

// Binds a backend for the lifetime of the object and unbinds it at the end (tests, the
// simulation mode).
class ScopedPortLibrary {
  public:
    explicit ScopedPortLibrary(std::unique_ptr<PortBackend> backend);
    ~ScopedPortLibrary();
    ScopedPortLibrary(const ScopedPortLibrary&) = delete;
    ScopedPortLibrary& operator=(const ScopedPortLibrary&) = delete;
};

}  // namespace vertanum::hardware
