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
    // by the chip), RESET on ADBUS3, the loop-back DRIVE1/SENSE1 on ADBUS4/5 and DRIVE2/SENSE2
    // on ADBUS6/7.
    static CableDefinition MpsseWiring();
};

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
    // the chip's own wiring: the serial engine's on the H series (`mpsse`), the parallel
    // cable's otherwise.
    CableDefinition FtdiWiring(const std::string& serial, bool mpsse = false) const;
};

// Reads the text of a cable file; `source` names it in the problems.
CableFile ParseCableFile(std::string_view text, const std::string& source);
// A missing file is an empty one (every FTDI device on the parallel cable's wiring).
CableFile LoadCableFile(const std::string& path);
// $XDG_CONFIG_HOME/vertanum/cables.conf, or ~/.config/vertanum/cables.conf.
std::string DefaultCableFilePath();

}  // namespace vertanum::hardware
