#include "hardware/sim/simulated_chip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hardware/clock.hpp"
#include "hardware/spi_trace.hpp"

namespace vertanum::hardware {

double BoardCrystalHz(ChipType type) {
    // Neither the devices' documents nor their programming sequences name the crystals; these
    // are the UART crystals such boards carry, within what the fuses each sequence writes allow:
    // the LS part runs up to 4 MHz, CKOPT left unprogrammed holds an ATmega8 crystal to 8 MHz,
    // the ATmega161 is an 8 MHz part. The QV710's ATmega8 and the Qirel's ATtiny26 keep their
    // internal 1 MHz oscillator, so no crystal of theirs is ever used (the ATmega8 value is the
    // Dorimen board's).
    switch (type) {
        case ChipType::AT89S53:
            return 11059200.0;
        case ChipType::AT90LS4433:
            return 3686400.0;
        case ChipType::ATmega8:
        case ChipType::ATmega161:
            return 7372800.0;
        case ChipType::ATtiny26:
            return 0.0;
    }
    return 0.0;
}

std::string ChipName(ChipType type) {
    switch (type) {
        case ChipType::AT89S53:
            return "AT89S53";
        case ChipType::AT90LS4433:
            return "AT90LS4433";
        case ChipType::ATmega8:
            return "ATmega8";
        case ChipType::ATmega161:
            return "ATmega161";
        case ChipType::ATtiny26:
            return "ATtiny26";
    }
    return "?";
}

SimulatedChip::SimulatedChip(ChipType type, bool programming_reset_level, std::size_t flash_bytes,
                             std::size_t eeprom_bytes, ChipFaults faults)
    : faults_(std::move(faults)),
      flash_(flash_bytes, 0xFF),
      eeprom_(eeprom_bytes, 0xFF),
      type_(type),
      programming_level_(programming_reset_level) {
    // The cable starts with every line low.
    selected_ = !programming_level_;
    reset_since_ = Now();
    line_since_ = reset_since_;
    EraseFlash();
    EraseEeprom();
}

void SimulatedChip::SetLines(bool reset, bool sck, bool mosi) {
    Settle();
    if (reset != reset_) {
        reset_ = reset;
        const bool was_selected = selected_;
        ResetChanged();
        if (was_selected && !selected_) OnProgrammingLeft();
    }
    if (sck == line_sck_) return;
    const std::uint64_t now = Now();
    const double phase_us =
        static_cast<double>(now - line_since_) / CurrentClock().TicksPerMicrosecond();
    const bool clocked = ClockHz() > 0.0;
    const bool too_short =
        clocked && MinimumPhaseMicroseconds() > 0.0 && phase_us <= MinimumPhaseMicroseconds();
    bool rise_too_soon = false;
    if (sck && clocked && MinimumPeriodMicroseconds() > 0.0) {
        const double period_us =
            static_cast<double>(now - last_rise_) / CurrentClock().TicksPerMicrosecond();
        rise_too_soon = period_us <= MinimumPeriodMicroseconds();
        if (rise_too_soon && selected_) RecordViolation(period_us);
    }
    if (too_short && selected_) RecordViolation(phase_us);
    line_sck_ = sck;
    line_since_ = now;
    if (sck) {
        last_rise_ = now;
        line_mosi_at_rise_ = mosi;
    }
    if (!clocked) {
        sck_ = sck;  // a chip without a clock takes no edge at all
        return;
    }
    if (!faults_.enforce_timing) {
        ClockEdge(sck, mosi);
        return;
    }
    if (sck) rise_ignored_ = rise_too_soon;
    // The level that has just ended was too short to be seen: if the chip still holds the one
    // before it, an edge is lost.
    if (selected_ && ((too_short && sck_ == sck) || rise_too_soon)) ++timing_.edges_lost;
}

void SimulatedChip::Settle() {
    if (!faults_.enforce_timing || line_sck_ == sck_ || ClockHz() <= 0.0) return;
    if (line_sck_ && rise_ignored_) return;
    const double held_us =
        static_cast<double>(Now() - line_since_) / CurrentClock().TicksPerMicrosecond();
    if (held_us <= MinimumPhaseMicroseconds()) return;
    ClockEdge(line_sck_, line_mosi_at_rise_);
}

void SimulatedChip::ClockEdge(bool sck, bool mosi) {
    if (sck == sck_) return;
    sck_ = sck;
    if (!selected_) return;
    if (sck) {
        in_ = static_cast<std::uint8_t>((in_ << 1) | (mosi ? 1u : 0u));
        if (++bits_ == 8) {
            bits_ = 0;
            next_out_ = OnByte(in_);
            byte_done_ = true;
        }
    } else if (byte_done_) {
        out_ = next_out_;
        byte_done_ = false;
    } else {
        out_ = static_cast<std::uint8_t>(out_ << 1);
    }
}

bool SimulatedChip::Miso() {
    if (ClockHz() <= 0.0) return false;
    Settle();
    return !selected_ || (out_ & 0x80u) != 0;
}

double SimulatedChip::ClockHz() const {
    if (faults_.clock_hz) return std::max(0.0, *faults_.clock_hz);
    return OwnClockHz();
}

double SimulatedChip::MinimumPhaseMicroseconds() const {
    const double hz = ClockHz();
    if (hz <= 0.0) return std::numeric_limits<double>::infinity();
    return MinimumPhaseCycles(hz) * 1e6 / hz;
}

double SimulatedChip::MinimumPeriodMicroseconds() const {
    const double hz = ClockHz();
    if (hz <= 0.0) return std::numeric_limits<double>::infinity();
    return MinimumPeriodCycles() * 1e6 / hz;
}

void SimulatedChip::RecordViolation(double phase_us) {
    if (timing_.violations == 0) {
        timing_.first_instruction = CurrentInstruction();
        timing_.shortest_phase_us = phase_us;
    }
    ++timing_.violations;
    timing_.shortest_phase_us = std::min(timing_.shortest_phase_us, phase_us);
    if (SpiTrace* trace = ActiveSpiTrace()) {
        trace->Record(SpiEvent::Kind::TooShort,
                      static_cast<std::uint32_t>(std::llround(std::min(phase_us, 4e6) * 1000.0)));
    }
}

void SimulatedChip::PowerUp(ChipFaults faults) {
    faults_ = std::move(faults);
    reset_ = false;
    sck_ = false;
    line_sck_ = false;
    selected_ = !programming_level_;
    bits_ = 0;
    byte_done_ = false;
    out_ = 0xFF;
    next_out_ = 0xFF;
    enabled_ = false;
    busy_until_ = 0;
    ignored_while_busy_ = 0;
    reset_since_ = Now();
    line_since_ = reset_since_;
    last_rise_ = reset_since_;
    rise_ignored_ = false;
    timing_ = {};
    OnProgrammingReset();
    OnProgrammingLeft();  // the fuses are read at power-up
}

void SimulatedChip::ResetChanged() {
    selected_ = reset_ == programming_level_;
    bits_ = 0;
    byte_done_ = false;
    out_ = 0xFF;
    enabled_ = false;
    reset_since_ = Now();
    OnProgrammingReset();
}

std::uint64_t SimulatedChip::Now() const {
    return CurrentClock().Ticks();
}

bool SimulatedChip::Busy() const {
    return Now() < busy_until_;
}

void SimulatedChip::StartBusy(double microseconds) {
    busy_until_ = Now() + MicrosecondsToTicks(microseconds);
}

std::uint64_t SimulatedChip::MicrosecondsToTicks(double microseconds) const {
    return static_cast<std::uint64_t>(
        std::llround(microseconds * CurrentClock().TicksPerMicrosecond()));
}

bool SimulatedChip::DropWhenBusy() {
    if (!Busy()) return false;
    ++ignored_while_busy_;
    return true;
}

double SimulatedChip::MicrosecondsSinceReset() const {
    return static_cast<double>(Now() - reset_since_) / CurrentClock().TicksPerMicrosecond();
}

std::uint8_t SimulatedChip::Stuck(ChipMemory memory, std::uint32_t address,
                                  std::uint8_t value) const {
    for (const auto& s : faults_.stuck_bits) {
        if (s.memory != memory || s.address != address) continue;
        const auto mask = static_cast<std::uint8_t>(1u << (s.bit & 7));
        value = static_cast<std::uint8_t>(s.level ? (value | mask) : (value & ~mask));
    }
    return value;
}

void SimulatedChip::StoreFlash(std::uint32_t address, std::uint8_t value) {
    if (address < flash_.size()) flash_[address] = Stuck(ChipMemory::Flash, address, value);
}

void SimulatedChip::StoreEeprom(std::uint32_t address, std::uint8_t value) {
    if (address < eeprom_.size()) eeprom_[address] = Stuck(ChipMemory::Eeprom, address, value);
}

void SimulatedChip::EraseFlash() {
    ++erasures_;
    std::fill(flash_.begin(), flash_.end(), 0xFF);
    for (const auto& s : faults_.stuck_bits) {
        if (s.memory == ChipMemory::Flash) StoreFlash(s.address, 0xFF);
    }
}

void SimulatedChip::EraseEeprom() {
    std::fill(eeprom_.begin(), eeprom_.end(), 0xFF);
    for (const auto& s : faults_.stuck_bits) {
        if (s.memory == ChipMemory::Eeprom) StoreEeprom(s.address, 0xFF);
    }
}

std::uint8_t SimulatedChip::ReadBack(ConfigByte which, std::uint8_t value,
                                     std::uint8_t lowest_bit) const {
    for (const auto& w : faults_.wrong_read_backs) {
        if (w.which == which) value = static_cast<std::uint8_t>(value ^ (w.xor_mask * lowest_bit));
    }
    return value;
}

void SimulatedChip::LoadFlash(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size() && i < flash_.size(); ++i) {
        StoreFlash(static_cast<std::uint32_t>(i), bytes[i]);
    }
}

void SimulatedChip::LoadEeprom(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size() && i < eeprom_.size(); ++i) {
        StoreEeprom(static_cast<std::uint32_t>(i), bytes[i]);
    }
}

}  // namespace vertanum::hardware
