#pragma once

#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::hardware {

// AT89S53: 12K bytes of flash, three-byte instructions, RESET high holds it in programming.
// A byte write erases its cell itself and "typically takes less than 2.5 ms at 5 V": each write
// here draws its time between 1.5 and 2.5 ms, and one in `slow_write_one_in` (a slow or worn
// cell, one in 50 unless a test says otherwise) up to 4 ms, from a generator seeded the same on
// every chip, so that runs repeat and a fixed wait of 2.75 ms meets writes it cuts short. A chip
// erase takes 16 ms. Programming Enable has no answer of its own. Lock bits LB1, LB2, LB3 are bits
// 7, 6, 5 of the second byte: LB1 stops further writes, LB1 with LB2 also verification ("verify
// disabled"). The datasheet does not say what such a read shifts out; this chip answers 00H, as its
// output does without a clock, and unlike an empty socket's FFH.
class At89s53SimChip : public SimulatedChip {
  public:
    explicit At89s53SimChip(ChipFaults faults);

  protected:
    std::uint8_t OnByte(std::uint8_t in) override;
    void OnProgrammingReset() override { index_ = 0; }
    // Serial programming runs on the crystal; the shift clock must stay below a fortieth of it.
    double OwnClockHz() const override {
        return faults_.no_crystal ? 0.0 : BoardCrystalHz(ChipType::AT89S53);
    }
    double MinimumPhaseCycles(double) const override { return 0.0; }
    double MinimumPeriodCycles() const override { return 40.0; }
    std::optional<std::uint8_t> CurrentInstruction() const override {
        if (index_ == 0) return std::nullopt;
        return frame_[0];
    }

  private:
    std::uint32_t Address() const;
    void Execute();
    bool WritesLocked() const { return (lock_ & 0x80) == 0; }
    bool ReadsLocked() const { return WritesLocked() && (lock_ & 0x40) == 0; }

    double DrawWriteMicroseconds();

    std::array<std::uint8_t, 3> frame_{};
    int index_ = 0;
    std::uint32_t write_time_state_ = 0x89553u;
    std::uint8_t last_written_ = 0xFF;
    bool erasing_ = false;
};

}  // namespace vertanum::hardware
