#pragma once

#include "hardware/chips/atmel_chip.hpp"

namespace vertanum::hardware {

// ATtiny26: program memory through a page buffer, its own wait for fuse writes.
class TATTINY26 : public TAtmelChip {
  public:
    TATTINY26();

    std::uint8_t FuseBits = 0xFF;
    std::uint8_t FuseHighBits = 0xFF;
    std::uint8_t LockBits = 0xFF;
    std::uint32_t EraseDelay = 200000;
    std::uint32_t EepromWriteDelay = 9000;
    std::uint32_t PageWriteDelay = 4500;
    std::uint32_t FuseWriteDelay = 4500;

    std::uint8_t EnterProgramming();
    void LeaveProgramming();
    void ChipErase();
    std::uint8_t ReadFlashByte(std::uint8_t half, std::uint16_t wordAddr);
    void LoadFlashPageByte(std::uint8_t half, std::uint16_t wordAddr, std::uint8_t data);
    void WriteFlashPage(std::uint16_t wordAddr);
    std::uint8_t ReadEepromByte(std::uint16_t addr);
    void WriteEepromByte(std::uint16_t addr, std::uint8_t data);
    std::uint8_t ReadSignatureByte(std::uint8_t index);
    void WriteLockBits(std::uint8_t value);
    void WriteFuseBits(std::uint8_t value);
    void WriteFuseHighBits(std::uint8_t value);
    std::uint8_t ReadFuseBits();
    std::uint8_t ReadFuseHighBits();
    std::uint8_t ReadLockBits();

    // The fuse, fuse-high and lock bytes kept in the driver, written in that order, and read
    // back.
    void WriteClosingBytes();
    std::vector<ClosingByte> ReadClosingBytes();
};

}  // namespace vertanum::hardware
