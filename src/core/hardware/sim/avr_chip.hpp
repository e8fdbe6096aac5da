#pragma once

#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::hardware {

// What sets one AVR apart from the others in serial programming: sizes, signature, the write
// and erase times of its datasheet and which fuse and lock bits exist.
struct AvrModel {
    ChipType type;
    std::array<std::uint8_t, 3> signature;
    std::uint32_t flash_bytes;
    std::uint32_t eeprom_bytes;
    std::uint32_t page_words;  // 0: program memory is written byte by byte
    double erase_us;
    double flash_write_us;  // one byte, or one page
    double eeprom_write_us;
    double fuse_write_us;  // also the lock bits
    // The older AT90S encoding: fuse and lock values travel in the second byte of the write.
    bool classic_fuse_encoding;
    bool has_fuse_high;
    std::uint8_t fuse_initial;
    std::uint8_t fuse_high_initial;
    std::uint8_t fuse_writable;  // bits serial programming may change
    std::uint8_t fuse_high_writable;
    std::uint8_t lock_writable;
    std::uint8_t lb1;  // lock bit 1: programmed, no more writes of flash and EEPROM
    std::uint8_t lb2;  // with lock bit 2: no verification either
    int eesave_bit;    // bit of the high fuse that keeps the EEPROM over a chip erase; -1 none
};

const AvrModel& At90ls4433Model();
const AvrModel& Atmega8Model();
const AvrModel& Atmega161Model();
const AvrModel& Attiny26Model();

// The serial programming instruction set shared by the AVRs (four-byte instructions; RESET low
// holds the chip in programming reset). The previous byte is shifted back out, which is how
// Programming Enable's 0x53 comes back in the third byte.
class AvrSimChip : public SimulatedChip {
  public:
    AvrSimChip(const AvrModel& model, ChipFaults faults);
    const AvrModel& Model() const { return model_; }
    std::optional<std::array<std::uint8_t, 3>> Signature() const override {
        return faults_.signature ? *faults_.signature : model_.signature;
    }
    bool HasFuse() const override { return true; }
    bool HasFuseHigh() const override { return model_.has_fuse_high; }

  protected:
    std::uint8_t OnByte(std::uint8_t in) override;
    void OnProgrammingReset() override { index_ = 0; }
    void OnProgrammingLeft() override;
    double OwnClockHz() const override;
    std::optional<std::uint8_t> CurrentInstruction() const override;

  private:
    std::uint8_t ReadAnswer();
    void Execute();
    bool WritesLocked() const { return (lock_ & model_.lb1) == 0; }
    // Lock modes 2 and 3 also freeze the fuses on the ATmega and ATtiny parts; the AT90S4433
    // freezes them for parallel programming only.
    bool FusesLocked() const { return WritesLocked() && !model_.classic_fuse_encoding; }
    // A chip whose running fuses disable its RESET pin or its serial interface never enters
    // serial programming.
    bool SerialProgrammingAllowed() const;
    bool ReadsLocked() const { return WritesLocked() && (lock_ & model_.lb2) == 0; }
    std::uint32_t WordAddress() const;

    const AvrModel& model_;
    std::array<std::uint8_t, 4> frame_{};
    int index_ = 0;
    std::vector<std::uint8_t> page_buffer_;
    // A page load's low byte waits here until the word's high byte comes.
    std::uint8_t pending_low_ = 0xFF;
    // The fuses the chip runs by: those written take effect when programming mode is left.
    std::uint8_t running_fuse_;
    std::uint8_t running_fuse_high_;
};

}  // namespace vertanum::hardware
