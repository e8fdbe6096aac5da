#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vertanum::hardware {

// The eight lines of the programming cable, whatever carries them.
enum class CableLine : std::uint8_t {
    LoopDrive1,
    LoopDrive2,
    Sck,
    Mosi,
    Reset,
    Miso,
    LoopSense1,
    LoopSense2,
};
inline constexpr std::size_t kCableLineCount = 8;

// The connector pin of the parallel cable that a line stands for (2, 3, 6, 7, 9, 10, 11, 12).
std::uint8_t PinOfLine(CableLine line);
// The line behind a connector pin, or none for a pin the cable does not use.
std::optional<CableLine> LineOfPin(std::uint8_t pin);
// "SCK", "MOSI", "RESET", "MISO", "DRIVE1", "DRIVE2", "SENSE1", "SENSE2": the keys of the file.
const char* KeyOfLine(CableLine line);
// Whether the program drives the line (the others are read).
bool IsOutputLine(CableLine line);

// Where one line of the cable is wired: a line number of the GPIO chip or a bit-bang pin of the
// FTDI chip (0 to 7), or nowhere; inverted when a buffer between turns the level over.
struct LineWiring {
    std::optional<unsigned> line;
    bool inverted = false;
    bool operator==(const LineWiring&) const = default;
};

// Which line of the chip is which line of the cable.
struct CableDefinition {
    std::array<LineWiring, kCableLineCount> lines{};

    const LineWiring& Of(CableLine line) const { return lines[static_cast<std::size_t>(line)]; }
    LineWiring& Of(CableLine line) { return lines[static_cast<std::size_t>(line)]; }
    bool operator==(const CableDefinition&) const = default;

    // The parallel cable's wiring carried over: every output on the bit it has in the data
    // register (DRIVE1 0, DRIVE2 1, SCK 4, MOSI 5, RESET 7) and the three inputs on the bits the
    // parallel cable leaves free (SENSE1 2, SENSE2 3, MISO 6).
    static CableDefinition LptWiring();
    // The serial engine's wiring on an FTDI H-series chip: SCK, MOSI, MISO on ADBUS0–2 (fixed
    // by the chip), RESET on ADBUS3; no loop-back.
    static CableDefinition MpsseWiring();
    // The lines of the FT232R ISP adapter most sold (the "ft232r-isp" preset).
    static CableDefinition Ft232rIspWiring();
};

// Wirings of the adapters people own, by the name a cable file gives them after "preset =".
struct CablePreset {
    const char* name;
    const char* title;  // for the manual and the listings
    bool ftdi;          // an FTDI wiring (else GPIO lines)
    CableDefinition wiring;
    const char* chip;  // GPIO: the chip it is on
};
// "ft232r-isp": the common FT232R ISP adapter (SCK TXD/D0, MISO RXD/D1, MOSI RTS#/D2, RESET
// DTR#/D4); "arduino-ft232r": the six-pin header beside the FT232RL of Arduino boards (MISO
// CTS#/D3, SCK DSR#/D5, MOSI DCD#/D6, RESET RI#/D7); "ft232h": an FT232H/FT2232H/FT4232H board
// (SCK ADBUS0, MOSI ADBUS1, MISO ADBUS2, RESET ADBUS3); "lpt": the parallel cable's bits with
// its loop-back (DRIVE1 D0, DRIVE2 D1, SENSE1 D2, SENSE2 D3, SCK D4, MOSI D5, MISO D6, RESET
// D7); "raspberry-pi": the header of a Raspberry Pi (SCK GPIO11, MOSI GPIO10, MISO GPIO9, RESET
// GPIO25 on gpiochip0). None but "lpt" has the loop-back.
const std::vector<CablePreset>& CablePresets();
const CablePreset* FindCablePreset(std::string_view name);

// One cable of the user's cable file.
struct CableEntry {
    enum class Kind : std::uint8_t { Gpio, Ftdi };
    Kind kind = Kind::Gpio;
    // Gpio: the name the user gave it. Ftdi: the serial number it is for; empty for every FTDI
    // device without a section of its own.
    std::string name;
    // Gpio only: the chip as the user names it (/dev/gpiochip0, gpiochip0, its label or number).
    std::string chip;
    CableDefinition wiring = CableDefinition::LptWiring();
};

struct CableFile {
    std::vector<CableEntry> entries;
    // One sentence per line that could not be taken, for the user; its section is left out.
    std::vector<std::string> problems;

    std::vector<CableEntry> Gpio() const;
    // The section for the FTDI device with this serial number, else the general [ftdi] one, else
    // the preset of its chip: the serial engine's on the H series (`mpsse`), the FT232R ISP
    // adapter's otherwise.
    CableDefinition FtdiWiring(const std::string& serial, bool mpsse = false) const;
};

// A cable file is a few lines; anything far larger is not one.
inline constexpr std::size_t kMaxCableFileSize = 1024 * 1024;
// The problems of a file listed one by one; the rest are counted in one more line.
inline constexpr std::size_t kMaxCableProblemsListed = 20;
// The longest name of a cable or of its chip.
inline constexpr std::size_t kMaxCableNameCharacters = 64;

// Reads the text of a cable file; `source` names it in the problems. Every problem quotes what the
// file says only as a short, escaped prefix.
CableFile ParseCableFile(std::string_view text, const std::string& source);
// A missing file is an empty one (every FTDI device on its chip's preset); one that cannot be
// read says so in its problems, and so does anything but a regular file of at most
// kMaxCableFileSize bytes (a pipe is refused without waiting for a writer). A byte-order mark is
// skipped.
CableFile LoadCableFile(const std::string& path);
// $XDG_CONFIG_HOME/vertanum/cables.conf, or ~/.config/vertanum/cables.conf.
std::string DefaultCableFilePath();

}  // namespace vertanum::hardware
