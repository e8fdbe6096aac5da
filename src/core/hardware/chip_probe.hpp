#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/messages.hpp"
#include "framework/progress_display.hpp"
#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::hardware {

// What a chip on the cable told about itself without being written: whether it entered
// programming mode, at what SCK phase, its signature and its fuse and lock bytes where its
// instruction set can read them.
struct ChipProbe {
    ChipType expected;  // the chip of the document's model
    bool port_opened = false;
    bool answered = false;
    // An AT89S53 whose lock bits forbid reading: every program byte answers 00H.
    bool locked = false;
    double phase_us = 0.0;
    // The phase the chip is sure to see, whether the phase was asked for, whether the link had
    // to slow down: what a chip that did not answer may have met.
    double safe_phase_us = 0.0;
    bool phase_requested = false;
    bool slowed = false;
    // What came back to Programming Enable (or to the reads of a chip without an echo) when the
    // chip did not answer.
    std::vector<std::uint8_t> failed_answers;
    std::optional<std::array<std::uint8_t, 3>> signature;
    std::optional<std::uint8_t> fuse;
    std::optional<std::uint8_t> fuse_high;
    std::optional<std::uint8_t> lock;
    // The first program bytes of a chip without a signature (AT89S53).
    std::vector<std::uint8_t> first_bytes;
};

// Enters programming mode on the chip of type `expected` through the selected port and reads
// what can be read; writes nothing and leaves programming mode. The port is opened as for a
// programming run (its problems are told through `messages`).
ChipProbe ProbeChip(ChipType expected, std::uint16_t port, ProgressDisplay& progress,
                    Messages& messages);

// The signature a chip of `type` reads; nothing for the AT89S53, which has none to read.
std::optional<std::array<std::uint8_t, 3>> SignatureOf(ChipType type);
// The chip a signature names ("ATmega8"), or an empty text for one this program does not know.
std::string ChipOfSignature(const std::array<std::uint8_t, 3>& signature);
// The signature an AT90S4433 under lock mode 3 reads in place of its own.
inline constexpr std::array<std::uint8_t, 3> kLockedAt90s4433Signature = {0x00, 0x01, 0x02};
// "1E 93 07"
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

// What a probe found, line by line, for a person: the model and its chip, whether and at what
// speed the chip answered, its signature and the chip it names, fuse and lock bytes, whether it
// fits the model; for a chip that did not answer, the likely cause.
std::vector<std::string> ProbeReportLines(const ChipProbe& probe, const std::string& model_name);

}  // namespace vertanum::hardware
