#include "hardware/cable_self_test.hpp"

#include "hardware/chips/atmel_chip.hpp"

#include <cstdio>

#include "hardware/clock.hpp"
#include "hardware/delays.hpp"
#include "hardware/port_access.hpp"
#include "hardware/spi.hpp"

namespace vertanum::hardware {

namespace {

// Long enough for the loop-back lines and the target's reset (20 ms for an AVR after RESET).
constexpr std::uint32_t kSettleMs = 30;
// Instructions timed for the half bit: 16 of 3 or 4 bytes, over 700 half bits.
constexpr int kTimedInstructions = 16;

std::string Hex(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

struct LoopLevels {
    bool sense1;
    bool sense2;
};

LoopLevels Loop(bool level) {
    SetPin(kPinLoopDrive1, level);
    SetPin(kPinLoopDrive2, level);
    SleepMilliseconds(kSettleMs);
    return {GetPin(kPinLoopSense1), GetPin(kPinLoopSense2)};
}

}  // namespace

CableTestReport TestCable(std::uint16_t port, CableTestTarget target) {
    CableTestReport report;
    auto& lines = report.lines;
    if (!IsDriverOpened()) OpenTVicPort();
    if (!IsDriverOpened()) {
        lines.push_back("Порт не открыт.");
        return report;
    }
    SetLPTNumber(static_cast<std::uint8_t>(port));
    lines.push_back("Кабель: " + GetPortName());
    if (const std::string what = GetPortDescription(); !what.empty()) {
        lines.push_back("Библиотека и микросхема: " + what);
    }
    if (const std::string problem = SelectedPortProblem(); !problem.empty()) {
        lines.push_back("Кабель недоступен: " + problem);
        LetGoOfPort();
        return report;
    }
    bool passed = true;

    const LoopLevels low = Loop(false);
    const LoopLevels high = Loop(true);
    const bool loop_low = !low.sense1 && !low.sense2;
    const bool loop_high = high.sense1 && high.sense2;
    lines.push_back(std::string("Петля (DRIVE → SENSE): низкий уровень — ") +
                    (loop_low ? "да" : "нет (SENSE остается высоким)") + ", высокий уровень — " +
                    (loop_high ? "да" : "нет (SENSE остается низким)") + ".");
    passed = passed && loop_low && loop_high;

    // The target in programming mode: the reset level of its kind, SCK low.
    const bool avr = target == CableTestTarget::Avr;
    TSPI spi;
    spi.SetSafePhase(avr ? kAvrSafeSckPhaseUs : kAt89sSafeSckPhaseUs);
    SetPin(kPinSck, false);
    SetPin(kPinReset, avr);
    SleepMilliseconds(1);
    SetPin(kPinReset, !avr);
    SleepMilliseconds(kSettleMs);
    spi.WriteByte(0xAC);
    spi.WriteByte(0x53);
    const std::uint8_t echo = spi.ReadByte();
    if (avr) spi.WriteByte(0x00);
    // What MISO gave: the echo and the first bytes of memory (the signature of an AVR, the
    // program memory of an AT89S53); reads only.
    std::vector<std::uint8_t> seen = {echo};
    Clock& clock = CurrentClock();
    const std::uint64_t start = clock.Ticks();
    int bytes = 0;
    for (int i = 0; i < kTimedInstructions; ++i) {
        if (avr) {
            spi.WriteByte(0x30);
            spi.WriteByte(0x00);
            spi.WriteByte(static_cast<std::uint8_t>(i % 3));
            bytes += 4;
        } else {
            spi.WriteByte(0x01);
            spi.WriteByte(static_cast<std::uint8_t>(i));
            bytes += 3;
        }
        seen.push_back(spi.ReadByte());
    }
    const double elapsed_us =
        static_cast<double>(clock.Ticks() - start) / clock.TicksPerMicrosecond();
    report.measured_phase_us = elapsed_us / (bytes * 16.0);

    bool all_high = true, all_low = true;
    for (std::uint8_t b : seen) {
        all_high = all_high && b == 0xFF;
        all_low = all_low && b == 0x00;
    }
    if (all_low) {
        lines.push_back("MISO: всё время низкий — замыкание MISO на землю или нет питания платы.");
        passed = false;
    } else if (avr && echo != 0x53) {
        lines.push_back(all_high ? "MISO: всё время высокий — микросхема не отвечает (проверьте "
                                   "питание платы, провода MISO, SCK, RESET)."
                                 : "MISO: ответ на Programming Enable " + Hex(echo) +
                                       " вместо 0x53 — проверьте провода MOSI и SCK.");
        passed = false;
    } else if (all_high) {
        lines.push_back(
            "MISO: всё время высокий — память микросхемы стерта или микросхема не "
            "отвечает; по одному MISO их не различить.");
    } else {
        lines.push_back(avr ? "MISO: микросхема AVR ответила (эхо 0x53, сигнатура " + Hex(seen[1]) +
                                  " " + Hex(seen[2]) + " " + Hex(seen[3]) + ")."
                            : "MISO: микросхема ответила, данные меняются.");
    }
    char phase[256];
    std::snprintf(phase, sizeof phase, "SCK: полупериод %.2f мкс (измерен по %d полупериодам).",
                  report.measured_phase_us, bytes * 16);
    lines.push_back(phase);

    // RESET back to where the target runs its program, and the cable given back.
    SetPin(kPinReset, avr);
    LetGoOfPort();
    report.passed = passed;
    lines.push_back(passed ? "Итог: кабель исправен." : "Итог: кабель неисправен.");
    return report;
}

}  // namespace vertanum::hardware
