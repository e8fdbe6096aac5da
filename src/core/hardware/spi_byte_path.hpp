#pragma once

#include <cstdint>

namespace vertanum::hardware {

// A cable that clocks whole bytes itself (a USB cable, where one round trip per pin change would
// make a run last an hour). It makes the link's pin sequence out of each byte: for a byte
// written, per bit MOSI set with SCK low, then SCK high, each held for half a bit, and SCK low
// at the end; for a byte read, per bit SCK high for half a bit with MISO sampled at its end,
// then SCK low for half a bit, MOSI untouched. Bytes written may wait in the cable until a read
// needs an answer, a pin operation comes or Flush is called.
class SpiBytePath {
  public:
    virtual ~SpiBytePath() = default;
    virtual void WriteByte(std::uint8_t value) = 0;
    virtual std::uint8_t ReadByte() = 0;
    // Everything queued is on the lines when this returns (before a wait is timed).
    virtual void Flush() = 0;
};

}  // namespace vertanum::hardware
