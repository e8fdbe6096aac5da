#pragma once

#include <cstddef>

#include "hardware/chips/atmel_chip.hpp"

namespace vertanum::hardware {

// The AT89S series: three-byte instructions, RESET high while programming.
class TAT89S : public TAtmelChip {
  public:
    TAT89S();
    std::uint8_t LockBits = 0xFF;
};

class TAT89S53 : public TAT89S {
  public:
    TAT89S53();
    ~TAT89S53();

    std::uint8_t EnterProgramming();
    void LeaveProgramming();
    void ChipErase();
    void WriteLockBits(std::uint8_t value);
    // addr is a byte address, 0 to 0x3FFF.
    std::uint8_t ReadFlashByte(std::uint16_t addr);
    // One byte written and its write's end awaited by DATA polling: the chip answers a read of
    // the byte with bit 7 of the datum inverted until the write is over. False when the write
    // has not ended within kWriteBoundUs.
    bool WriteFlashByte(std::uint16_t addr, std::uint8_t data);
    // `count` bytes from `first`. Where reads answer at once, each by WriteFlashByte. On a USB
    // cable, where every answer awaited costs a round trip, each byte is followed by one poll
    // where the chip has usually ended its write and the next byte goes out without waiting for
    // the answer; the polls of the block come back in one exchange. A byte whose poll shows its
    // write not ended (a slow cell) is written again by WriteFlashByte, and so is the byte after
    // it, which came while the chip was busy and was lost, once the block's last write has
    // ended.
    void WriteFlashBytes(std::uint16_t first, const std::uint8_t* data, std::size_t count);

    // The datasheet: a byte write "typically takes less than 2.5 ms at 5 V"; it names no
    // maximum, so a write that has not ended in four times that is taken as failed.
    static constexpr double kTypicalWriteUs = 2500.0;
    static constexpr double kWriteBoundUs = 10000.0;
    // The wait before the first poll: at the safe SCK phase the poll's answer comes 2.75 ms
    // after the write, when a fixed wait of 2500 counts would have ended.
    static constexpr std::uint32_t kFirstPollCount = 2150;
    // More than a bound's worth of polls at the fastest SCK a link may be asked for.
    static constexpr int kMaxPolls = 1000;

    // The first instruction byte: address bits 12..8 in bits 7..3, bit 13 in bit 2, the opcode
    // (1 read, 2 write) below.
    static std::uint8_t AddressByte(std::uint16_t addr, std::uint8_t opcode);

  private:
    void SendWrite(std::uint16_t addr, std::uint8_t data);
    // Polls `addr` until its write of `data` has ended; false at the bound (from `start`).
    bool PollUntilWritten(std::uint16_t addr, std::uint8_t data, std::uint64_t start);
};

}  // namespace vertanum::hardware
