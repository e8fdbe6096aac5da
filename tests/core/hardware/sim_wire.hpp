#pragma once

#include <initializer_list>
#include <memory>

#include "hardware/clock.hpp"
#include "hardware/sim/simulated_chip.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::hardware::test_support {

// A simulated chip driven straight on its lines, each SCK phase as long as asked, on a virtual
// clock: the wire as a link of any timing would drive it.
class Wire {
  public:
    explicit Wire(ChipType type, ChipFaults faults = {})
        : scoped_(clock_),
          chip_(MakeSimulatedChip(type, std::move(faults))),
          // The AT89S53 is held in programming by RESET high, the AVRs by RESET low.
          programming_level_(type == ChipType::AT89S53) {}

    SimulatedChip& Chip() { return *chip_; }
    VirtualClock& Clock() { return clock_; }

    void Hold(double microseconds) { clock_.AdvanceMicroseconds(microseconds); }
    void SetReset(bool level) {
        reset_ = level;
        Apply();
    }
    // RESET at the programming level for `microseconds`, SCK low.
    void HoldReset(double microseconds) {
        SetReset(!programming_level_);
        Hold(100);
        SetReset(programming_level_);
        Hold(microseconds);
    }

    // Per bit: MOSI set, SCK low for `low_us`, high for `high_us` (MISO sampled at its end);
    // SCK ends low. Answers what came back on MISO.
    std::uint8_t Send(std::uint8_t value, double high_us, double low_us) {
        unsigned in = 0;
        for (int bit = 7; bit >= 0; --bit) {
            mosi_ = ((value >> bit) & 1u) != 0;
            Apply();
            Hold(low_us);
            sck_ = true;
            Apply();
            Hold(high_us);
            in = (in << 1) | (chip_->Miso() ? 1u : 0u);
            sck_ = false;
            Apply();
        }
        return static_cast<std::uint8_t>(in);
    }
    // One instruction with every phase 10 µs long (slow enough for every chip on its own
    // clock); answers the byte that came back during its last byte.
    std::uint8_t Instruction(std::initializer_list<std::uint8_t> bytes) {
        std::uint8_t last = 0;
        for (std::uint8_t b : bytes) last = Send(b, 10, 10);
        return last;
    }
    // RESET away from the programming level: the chip leaves programming mode.
    void Leave() {
        SetReset(!programming_level_);
        Hold(100);
    }
    // Per bit: SCK high for `high_us` (MISO sampled at its end), then low for `low_us`; the low
    // phase before the first bit lasts `first_low_us`.
    std::uint8_t Receive(double high_us, double low_us, double first_low_us) {
        Hold(first_low_us);
        unsigned value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            sck_ = true;
            Apply();
            Hold(high_us);
            value = (value << 1) | (chip_->Miso() ? 1u : 0u);
            sck_ = false;
            Apply();
            if (bit < 7) Hold(low_us);
        }
        Hold(low_us);
        return static_cast<std::uint8_t>(value);
    }

    // The reset the datasheets ask for, then Programming Enable with every phase
    // `phase_us` long; answers the third byte (the AT89S53 has no answer of its own).
    std::uint8_t EnterProgramming(double phase_us) {
        HoldReset(25000);
        Send(0xAC, phase_us, phase_us);
        Send(0x53, phase_us, phase_us);
        const bool three_bytes = programming_level_;
        const std::uint8_t answer = Receive(phase_us, phase_us, phase_us);
        if (!three_bytes) Send(0x00, phase_us, phase_us);
        return answer;
    }

  private:
    void Apply() { chip_->SetLines(reset_, sck_, mosi_); }

    VirtualClock clock_;
    ScopedClock scoped_;
    std::unique_ptr<SimulatedChip> chip_;
    bool programming_level_;
    bool reset_ = false;
    bool sck_ = false;
    bool mosi_ = false;
};

}  // namespace vertanum::hardware::test_support
