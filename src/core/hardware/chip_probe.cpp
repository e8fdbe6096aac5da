#include "hardware/chip_probe.hpp"

#include <cstdio>
#include <memory>

#include "hardware/chips/at89s.hpp"
#include "hardware/chips/at90s.hpp"
#include "hardware/chips/atmega161.hpp"
#include "hardware/chips/atmega8.hpp"
#include "hardware/chips/attiny26.hpp"

namespace vertanum::hardware {

namespace {

constexpr std::uint8_t kEcho = 0x53;
// Enough program bytes of a chip without a signature to tell an answer from a floating line.
constexpr std::uint16_t kFirstBytes = 16;

template <typename Chip, typename Reads>
void ProbeAvr(ChipProbe& probe, std::uint16_t port, ProgressDisplay& progress, Messages& messages,
              Reads&& reads) {
    auto chip = std::make_unique<Chip>();
    probe.port_opened = chip->SPI.OpenPort(port, progress, messages) == 0;
    if (probe.port_opened && chip->EnterProgramming() == kEcho) {
        probe.answered = true;
        std::array<std::uint8_t, 3> signature{};
        for (std::uint8_t i = 0; i < 3; ++i) signature[i] = chip->ReadSignatureByte(i);
        probe.signature = signature;
        reads(*chip);
    }
    probe.phase_us = chip->SPI.Phase();
    probe.failed_answers = CurrentLinkReport().failed_answers;
    chip->LeaveProgramming();
}

void ProbeAt89s53(ChipProbe& probe, std::uint16_t port, ProgressDisplay& progress,
                  Messages& messages) {
    auto chip = std::make_unique<TAT89S53>();
    probe.port_opened = chip->SPI.OpenPort(port, progress, messages) == 0;
    if (probe.port_opened) {
        // No echo and no signature: a chip shows itself by program bytes that are not all the
        // level of a line nobody drives. An erased chip cannot be told from an empty socket.
        chip->EnterProgramming();
        for (std::uint16_t a = 0; a < kFirstBytes; ++a) {
            probe.first_bytes.push_back(chip->ReadFlashByte(a));
        }
        bool all_ones = true;
        bool all_zeros = true;
        for (std::uint8_t b : probe.first_bytes) {
            all_ones = all_ones && b == 0xFF;
            all_zeros = all_zeros && b == 0x00;
        }
        probe.answered = !all_ones && !all_zeros;
        if (!probe.answered) probe.failed_answers = probe.first_bytes;
    }
    probe.phase_us = chip->SPI.Phase();
    chip->LeaveProgramming();
}

}  // namespace

ChipProbe ProbeChip(ChipType expected, std::uint16_t port, ProgressDisplay& progress,
                    Messages& messages) {
    ResetLinkReport();
    ChipProbe probe;
    probe.expected = expected;
    switch (expected) {
        case ChipType::AT89S53:
            ProbeAt89s53(probe, port, progress, messages);
            break;
        case ChipType::AT90LS4433:
            ProbeAvr<TAT90LS4433>(probe, port, progress, messages, [](TAT90LS4433&) {});
            break;
        case ChipType::ATmega161:
            ProbeAvr<TATMEGA161>(probe, port, progress, messages, [](TATMEGA161&) {});
            break;
        case ChipType::ATmega8:
            ProbeAvr<TATMEGA8>(probe, port, progress, messages, [&](TATMEGA8& chip) {
                probe.fuse = chip.ReadFuseBits();
                probe.fuse_high = chip.ReadFuseHighBits();
                probe.lock = chip.ReadLockBits();
            });
            break;
        case ChipType::ATtiny26:
            ProbeAvr<TATTINY26>(probe, port, progress, messages, [&](TATTINY26& chip) {
                probe.fuse = chip.ReadFuseBits();
                probe.fuse_high = chip.ReadFuseHighBits();
                probe.lock = chip.ReadLockBits();
            });
            break;
    }
    return probe;
}

std::optional<std::array<std::uint8_t, 3>> SignatureOf(ChipType type) {
    switch (type) {
        case ChipType::AT90LS4433:
            return std::array<std::uint8_t, 3>{0x1E, 0x92, 0x03};
        case ChipType::ATmega8:
            return std::array<std::uint8_t, 3>{0x1E, 0x93, 0x07};
        case ChipType::ATmega161:
            return std::array<std::uint8_t, 3>{0x1E, 0x94, 0x01};
        case ChipType::ATtiny26:
            return std::array<std::uint8_t, 3>{0x1E, 0x91, 0x09};
        case ChipType::AT89S53:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string ChipOfSignature(const std::array<std::uint8_t, 3>& signature) {
    for (ChipType type :
         {ChipType::AT90LS4433, ChipType::ATmega8, ChipType::ATmega161, ChipType::ATtiny26}) {
        if (SignatureOf(type) == signature) return ChipName(type);
    }
    return {};
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}

}  // namespace vertanum::hardware
