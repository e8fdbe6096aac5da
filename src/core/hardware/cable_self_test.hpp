#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vertanum::hardware {

// The target the cable is tried on: an AVR answers its Programming Enable with an echo (RESET
// held low); an AT89S53 (RESET held high) answers nothing then, and is read instead.
enum class CableTestTarget : std::uint8_t { Avr, At89s53 };

struct CableTestReport {
    // One line per finding, in Russian, for the terminal and the port dialog.
    std::vector<std::string> lines;
    bool passed = false;
    // The half bit the cable made, by the clock of this machine over a known number of half
    // bits (with a USB cable the round trips are in it: an upper bound); 0 when not measured.
    double measured_phase_us = 0.0;
};

// Tries the cable on `port` without writing anything into the target: the library and chip
// found, the loop-back at both levels, MISO stuck high or low (the target's answer to
// Programming Enable and to reads of its memory), and the real SCK half bit. The port library
// must be bound; the cable is let go at the end.
CableTestReport TestCable(std::uint16_t port, CableTestTarget target);

}  // namespace vertanum::hardware
