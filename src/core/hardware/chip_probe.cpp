#include "hardware/chip_probe.hpp"

#include <cstdio>
#include <memory>

#include "hardware/chips/at89s.hpp"
#include "hardware/chips/at90s.hpp"
#include "hardware/chips/atmega161.hpp"
#include "hardware/chips/atmega8.hpp"
#include "hardware/chips/attiny26.hpp"
#include "hardware/programming_run.hpp"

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
        // A chip whose lock bits forbid reading shifts out zeros, as one without a clock does.
        probe.locked = all_zeros;
        probe.answered = !all_ones;
        if (!probe.answered) probe.failed_answers = probe.first_bytes;
    }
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
            ProbeAvr<TAT90LS4433>(probe, port, progress, messages, [&](TAT90LS4433& chip) {
                probe.fuse = chip.ReadFuseBits();
                probe.lock = chip.ReadLockBits();
            });
            break;
        case ChipType::ATmega161:
            ProbeAvr<TATMEGA161>(probe, port, progress, messages, [&](TATMEGA161& chip) {
                probe.fuse = chip.ReadFuseBits();
                probe.lock = chip.ReadLockBits();
            });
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
    const LinkReport& link = CurrentLinkReport();
    probe.phase_us = link.phase_us;
    probe.safe_phase_us = link.safe_phase_us;
    probe.phase_requested = link.phase_requested;
    probe.slowed = link.slowed;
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

namespace {

std::string Hex(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, 3>& a) {
    return {a.begin(), a.end()};
}

}  // namespace

std::vector<std::string> ProbeReportLines(const ChipProbe& probe, const std::string& model_name) {
    const std::string expected = ChipName(probe.expected);
    std::vector<std::string> lines = {"Модель: " + model_name + " (" + expected + ")"};
    if (!probe.answered) {
        lines.push_back("Микросхема не ответила (" + DescribeSckPhase(probe.phase_us) + ").");
        if (probe.expected == ChipType::AT89S53) {
            lines.push_back("Прочитано: " + HexBytes(probe.first_bytes));
            lines.emplace_back(
                "У AT89S53 нет сигнатуры: чистую микросхему без записи не отличить от пустой "
                "панельки.");
        }
        LinkReport link;
        link.phase_us = probe.phase_us;
        link.slowed = probe.slowed;
        link.failed_answers = probe.failed_answers;
        link.safe_phase_us = probe.safe_phase_us;
        link.phase_requested = probe.phase_requested;
        for (const std::string& cause : NoAnswerCauses(link)) lines.push_back(cause);
        return lines;
    }
    if (probe.locked) {
        lines.push_back("Микросхема ответила: " + DescribeSckPhase(probe.phase_us) +
                        ", заблокирована (lock-биты запрещают чтение; сигнатуры у AT89S53 нет).");
        lines.emplace_back(
            "Все байты памяти программ читаются как 00. Так же читается микросхема без тактового "
            "сигнала: если устройство не программировалось, проверьте кварц.");
        lines.push_back("Подходит модели " + model_name +
                        ", если это она: тип по ответу не "
                        "определить.");
        return lines;
    }
    lines.push_back("Микросхема ответила: " + DescribeSckPhase(probe.phase_us));
    bool fits = true;
    if (probe.signature) {
        const bool locked_4433 =
            probe.expected == ChipType::AT90LS4433 && *probe.signature == kLockedAt90s4433Signature;
        const std::string named = ChipOfSignature(*probe.signature);
        std::string line = "Сигнатура: " + HexBytes(Bytes(*probe.signature));
        if (!named.empty()) {
            line += " — " + named;
        } else if (locked_4433) {
            line += " — сигнатура скрыта: AT90S/LS4433 заблокирована (режим 3)";
        } else {
            line += " — неизвестная микросхема";
        }
        lines.push_back(line);
        fits = locked_4433 || SignatureOf(probe.expected) == probe.signature;
    } else {
        lines.push_back("Первые байты памяти программ: " + HexBytes(probe.first_bytes));
        lines.emplace_back("У AT89S53 нет сигнатуры: тип по ответу не определить.");
    }
    if (probe.fuse) lines.push_back("Fuse-биты: " + Hex(*probe.fuse));
    if (probe.fuse_high) lines.push_back("Fuse-биты старшего байта: " + Hex(*probe.fuse_high));
    if (probe.lock) lines.push_back("Lock-биты: " + Hex(*probe.lock));
    if (fits) {
        lines.push_back("Подходит модели " + model_name + ".");
    } else {
        std::string line = "Не подходит модели " + model_name + ": нужна " + expected;
        if (const auto wanted = SignatureOf(probe.expected)) {
            line += " (" + HexBytes(Bytes(*wanted)) + ")";
        }
        lines.push_back(line + ".");
    }
    return lines;
}

}  // namespace vertanum::hardware
