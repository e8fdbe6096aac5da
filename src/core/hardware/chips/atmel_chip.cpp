#include "hardware/chips/atmel_chip.hpp"

#include <cstdio>
#include <vector>

namespace vertanum::hardware {

std::string DescribeDifferences(const std::vector<ClosingByte>& bytes) {
    std::string text;
    for (const ClosingByte& b : bytes) {
        if (b.Matches()) continue;
        char line[96];
        std::snprintf(line, sizeof line, "%s: записано 0x%02X, прочитано 0x%02X", b.name, b.written,
                      b.read);
        text += (text.empty() ? "" : "; ") + std::string(line);
    }
    return text;
}

void TAtmelChip::Send(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    SPI.WriteByte(b1);
    SPI.WriteByte(b2);
    SPI.WriteByte(b3);
}

void TAtmelChip::Send(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    Send(b1, b2, b3);
    SPI.WriteByte(b4);
}

std::uint8_t TAtmelChip::Query(std::uint8_t b1, std::uint8_t b2) {
    SPI.WriteByte(b1);
    SPI.WriteByte(b2);
    return SPI.ReadByte();
}

std::uint8_t TAtmelChip::Query(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    Send(b1, b2, b3);
    return SPI.ReadByte();
}

std::uint8_t TAtmelChip::EnterAvrProgramming(bool reset_first, bool reset_pulse) {
    if (reset_first) {
        SPI.SetRESET(false);
        SPI.SetSCK(false);
    } else {
        SPI.SetSCK(false);
        SPI.SetRESET(false);
    }
    if (reset_pulse) {
        Wait(1500);
        SPI.SetRESET(true);
        Wait(1500);
        SPI.SetRESET(false);
    }
    Wait(25000);
    std::vector<std::uint8_t> answers{AvrProgrammingEnable()};
    int tries_at_speed = 1;
    while (answers.back() != kAvrEcho) {
        // A cable that has come off is told as such at once, not tried at every speed.
        if (answers.size() == 1 && !LoopBackIntact()) break;
        if (tries_at_speed >= kEnableTriesPerSpeed) {
            if (!SPI.SlowDown()) break;
            tries_at_speed = 0;
        }
        // A positive pulse of RESET (with SCK low) brings the chip's serial interface back to
        // the start of an instruction; the chip is ready again 20 ms later.
        SPI.SetRESET(true);
        Wait(100);
        SPI.SetRESET(false);
        Wait(25000);
        answers.push_back(AvrProgrammingEnable());
        ++tries_at_speed;
    }
    const std::uint8_t echo = answers.back();
    CurrentLinkReport().failed_answers =
        echo == kAvrEcho ? std::vector<std::uint8_t>{} : std::move(answers);
    Wait(20000);
    return echo;
}

std::uint8_t TAtmelChip::AvrProgrammingEnable() {
    const std::uint8_t echo = Query(0xAC, 0x53);
    SPI.WriteByte(0x00);
    return echo;
}

}  // namespace vertanum::hardware
