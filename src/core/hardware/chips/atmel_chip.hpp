#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/spi.hpp"

namespace vertanum::hardware {

// The shortest SCK phase (µs) each chip family is sure to see at the slowest clock it may run on
// when nothing more is known of it. An AVR needs SCK high and low for more than 2 cycles of its
// clock (below 12 MHz): a new ATmega8 or ATtiny26 runs on its 1 MHz internal oscillator, and no
// AT90LS4433 or ATmega161 board is taken to have a slower crystal, so 2 µs; +50 % for the
// oscillator's tolerance. The AT89S53 needs SCK below 1/40 of its clock, 20 cycles a phase, and
// its datasheet names 3 MHz as the slowest clock: 6.7 µs; +20 %.
inline constexpr double kAvrSafeSckPhaseUs = 3.0;
inline constexpr double kAt89sSafeSckPhaseUs = 8.0;

// One fuse or lock byte as written and as the chip read it back; only the bits of `mask` are
// the chip's to keep (the others read as the chip likes).
struct ClosingByte {
    const char* name;  // for a person: "fuse-биты"
    std::uint8_t written;
    std::uint8_t read;
    std::uint8_t mask;
    bool Matches() const { return (written & mask) == (read & mask); }
};

inline constexpr const char* kFuseBitsName = "fuse-биты";
inline constexpr const char* kFuseHighBitsName = "fuse-биты старшего байта";
inline constexpr const char* kLockBitsName = "lock-биты";

// What differs among closing bytes read back, for a person ("lock-биты: записано 0xF9,
// прочитано 0xFF"); empty when all match.
std::string DescribeDifferences(const std::vector<ClosingByte>& bytes);

// The root of the chip drivers: owns the SPI link (made, and the clock calibrated, at the
// driver's creation) and the byte patterns every instruction set is made of.
class TAtmelChip {
  public:
    TAtmelChip() = default;
    TAtmelChip(const TAtmelChip&) = delete;
    TAtmelChip& operator=(const TAtmelChip&) = delete;

    TSPI SPI;

  protected:
    void Send(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
    void Send(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
    // Sends the bytes and answers the byte read after them.
    std::uint8_t Query(std::uint8_t b1, std::uint8_t b2);
    std::uint8_t Query(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
    void Wait(std::uint32_t count) { SPI.Wait(count); }
    // The AVR way into programming: SCK and RESET low (in the order asked), an optional reset
    // pulse, 25000, Programming Enable (its third byte read), 20000. A chip out of step gets a
    // positive RESET pulse and a new Programming Enable; when that fails too, the same again at
    // half the speed, as often as the link may slow down. What came back to a failed entry is
    // kept in the run's link report.
    std::uint8_t EnterAvrProgramming(bool reset_first, bool reset_pulse);
    // Programming Enable once (AC 53 00 00): the echo, 0x53 from a chip in step.
    std::uint8_t AvrProgrammingEnable();

  public:
    // Tries at one speed before the link slows down: the first and one after a RESET pulse.
    static constexpr int kEnableTriesPerSpeed = 2;
    static constexpr std::uint8_t kAvrEcho = 0x53;
};

}  // namespace vertanum::hardware
