#include "hardware/sim/avr_chip.hpp"

#include <algorithm>

namespace vertanum::hardware {

namespace {
// The datasheets ask for at least 20 ms between RESET going low and Programming Enable.
constexpr double kEnableAfterResetUs = 20000.0;
}  // namespace

AvrSimChip::AvrSimChip(const AvrModel& model, ChipFaults faults)
    : SimulatedChip(model.type, false, model.flash_bytes, model.eeprom_bytes, std::move(faults)),
      model_(model),
      page_buffer_(model.page_words * 2, 0xFF),
      running_fuse_(model.fuse_initial),
      running_fuse_high_(model.fuse_high_initial) {
    fuse_ = model.fuse_initial;
    fuse_high_ = model.fuse_high_initial;
}

void AvrSimChip::OnProgrammingLeft() {
    running_fuse_ = fuse_;
    running_fuse_high_ = fuse_high_;
}

double AvrSimChip::OwnClockHz() const {
    const double crystal = faults_.no_crystal ? 0.0 : BoardCrystalHz(model_.type);
    switch (model_.type) {
        case ChipType::ATmega8:
        case ChipType::ATtiny26: {
            // CKSEL3..0: 0000 an external clock, 0001..0100 the calibrated internal RC
            // oscillator at 1, 2, 4 or 8 MHz, 0101..1000 an external RC network, 1001..1111 a
            // crystal or resonator. The ATtiny26's PLLCK with CKSEL 0001 runs it at 16 MHz.
            const unsigned cksel = running_fuse_ & 0x0Fu;
            if (model_.type == ChipType::ATtiny26 && cksel == 1 && (running_fuse_ & 0x80u) == 0) {
                return 16e6;
            }
            if (cksel >= 1 && cksel <= 4) return 1e6 * static_cast<double>(1u << (cksel - 1));
            if (cksel >= 9) return crystal;
            return 0.0;  // no external clock or RC network on these boards
        }
        case ChipType::AT90LS4433:
        case ChipType::ATmega161:
            // No internal oscillator: CKSEL 000 (and 001 on the AT90S4433) an external clock,
            // the others a crystal or resonator.
            if ((running_fuse_ & 0x07u) == 0) return 0.0;
            if (model_.type == ChipType::AT90LS4433 && (running_fuse_ & 0x07u) == 1) return 0.0;
            return crystal;
        case ChipType::AT89S53:
            return crystal;
    }
    return 0.0;
}

bool AvrSimChip::SerialProgrammingAllowed() const {
    switch (model_.type) {
        case ChipType::ATmega8:  // RSTDISBL bit 7, SPIEN bit 5 of the high fuse
            return (running_fuse_high_ & 0x80u) != 0 && (running_fuse_high_ & 0x20u) == 0;
        case ChipType::ATtiny26:  // RSTDISBL bit 4, SPIEN bit 3 of the high fuse
            return (running_fuse_high_ & 0x10u) != 0 && (running_fuse_high_ & 0x08u) == 0;
        case ChipType::ATmega161:
        case ChipType::AT90LS4433:  // SPIEN bit 5 of the one fuse byte
            return (running_fuse_ & 0x20u) == 0;
        case ChipType::AT89S53:
            return true;
    }
    return true;
}

std::optional<std::uint8_t> AvrSimChip::CurrentInstruction() const {
    if (index_ == 0) return std::nullopt;
    return frame_[0];
}

std::uint32_t AvrSimChip::WordAddress() const {
    const std::uint32_t words = model_.flash_bytes / 2;
    return ((static_cast<std::uint32_t>(frame_[1]) << 8) | frame_[2]) & (words - 1);
}

std::uint8_t AvrSimChip::OnByte(std::uint8_t in) {
    frame_[static_cast<std::size_t>(index_)] = in;
    ++index_;
    std::uint8_t out = enabled_ ? in : 0xFF;
    if (index_ == 2 && frame_[0] == 0xAC && frame_[1] == 0x53 && !enabled_) {
        if (!faults_.no_echo && SerialProgrammingAllowed() &&
            MicrosecondsSinceReset() >= kEnableAfterResetUs) {
            enabled_ = true;
            out = 0x53;
        }
    } else if (index_ == 3 && enabled_) {
        out = ReadAnswer();
    } else if (index_ == 4) {
        index_ = 0;
        if (enabled_) Execute();
    }
    return out;
}

std::uint8_t AvrSimChip::ReadAnswer() {
    const std::uint8_t op = frame_[0];
    const bool is_read =
        op == 0x20 || op == 0x28 || op == 0xA0 || op == 0x30 || op == 0x50 || op == 0x58;
    if (!is_read) return frame_[2];  // the echo of the previous byte
    if (DropWhenBusy()) return 0xFF;
    switch (op) {
        case 0x20:
        case 0x28:
            // A chip locked against verification reads as erased.
            if (ReadsLocked()) return 0xFF;
            return flash_[WordAddress() * 2 + (op == 0x28 ? 1u : 0u)];
        case 0xA0: {
            if (ReadsLocked()) return 0xFF;
            const std::uint32_t address =
                ((static_cast<std::uint32_t>(frame_[1]) << 8) | frame_[2]) &
                (model_.eeprom_bytes - 1);
            return eeprom_[address];
        }
        case 0x30: {
            const auto& signature = faults_.signature ? *faults_.signature : model_.signature;
            const unsigned index = frame_[2] & 3u;
            // The AT90S4433's signature is not readable in lock mode 3; such a locked AT90S
            // part answers each signature byte's own address (00 01 02).
            if (model_.classic_fuse_encoding && ReadsLocked())
                return static_cast<std::uint8_t>(index);
            return index < 3 ? signature[index] : 0xFF;
        }
        case 0x50:
            // The AT90S layout reads SPIEN and the five fuses in bits 5..0, where they are kept.
            return ReadBack(ConfigByte::Fuse, fuse_);
        case 0x58:
            // The AT90S layout has no high fuse: lock bits 2 and 1 in bits 2 and 1, whatever the
            // second byte.
            if (frame_[1] == 0x08 && !model_.classic_fuse_encoding) {
                return model_.has_fuse_high ? ReadBack(ConfigByte::FuseHigh, fuse_high_) : 0xFF;
            }
            return ReadBack(
                ConfigByte::Lock, lock_,
                static_cast<std::uint8_t>(model_.lock_writable & -model_.lock_writable));
        default:
            return 0xFF;
    }
}

void AvrSimChip::Execute() {
    const std::uint8_t op = frame_[0];
    const bool is_write = op == 0xAC || op == 0x40 || op == 0x48 || op == 0x4C || op == 0xC0;
    if (!is_write || (op == 0xAC && frame_[1] == 0x53)) return;
    if (DropWhenBusy()) return;
    switch (op) {
        case 0xAC: {
            const std::uint8_t b2 = frame_[1];
            const std::uint8_t value = frame_[3];
            if (model_.classic_fuse_encoding ? (b2 & 0xE0) == 0x80 : b2 == 0x80) {
                EraseFlash();
                const bool keep_eeprom =
                    model_.eesave_bit >= 0 && ((fuse_high_ >> model_.eesave_bit) & 1u) == 0;
                if (!keep_eeprom) EraseEeprom();
                lock_ = 0xFF;
                std::fill(page_buffer_.begin(), page_buffer_.end(), 0xFF);
                StartBusy(model_.erase_us);
            } else if (model_.classic_fuse_encoding) {
                if ((b2 & 0xF8) == 0xF8) {
                    lock_ &= static_cast<std::uint8_t>(b2 | ~model_.lock_writable);
                    StartBusy(model_.fuse_write_us);
                } else if ((b2 & 0xE0) == 0xA0) {
                    fuse_ = static_cast<std::uint8_t>((fuse_ & ~model_.fuse_writable) |
                                                      (b2 & model_.fuse_writable));
                    StartBusy(model_.fuse_write_us);
                }
            } else if ((b2 == 0xA0 || b2 == 0xA8) && FusesLocked()) {
                StartBusy(model_.fuse_write_us);  // the write runs and changes nothing
            } else if (b2 == 0xA0) {
                fuse_ = static_cast<std::uint8_t>((fuse_ & ~model_.fuse_writable) |
                                                  (value & model_.fuse_writable));
                StartBusy(model_.fuse_write_us);
            } else if (b2 == 0xA8 && model_.has_fuse_high) {
                fuse_high_ = static_cast<std::uint8_t>((fuse_high_ & ~model_.fuse_high_writable) |
                                                       (value & model_.fuse_high_writable));
                StartBusy(model_.fuse_write_us);
            } else if (b2 == 0xE0) {
                // Lock bits are only ever programmed; a chip erase clears them.
                lock_ &= static_cast<std::uint8_t>(value | ~model_.lock_writable);
                StartBusy(model_.fuse_write_us);
            }
            return;
        }
        case 0x40:
        case 0x48: {
            const std::uint32_t half = op == 0x48 ? 1u : 0u;
            if (model_.page_words == 0) {
                if (WritesLocked()) return;
                const std::uint32_t address = WordAddress() * 2 + half;
                // Programming only clears bits; without an erase first the old ones stay.
                StoreFlash(address, static_cast<std::uint8_t>(flash_[address] & frame_[3]));
                StartBusy(model_.flash_write_us);
            } else if (half == 0) {
                // The page buffer takes whole words: the low byte is held until the high byte
                // of its word comes, so it must be loaded first.
                pending_low_ = frame_[3];
            } else {
                const std::uint32_t offset = WordAddress() & (model_.page_words - 1);
                page_buffer_[offset * 2] = pending_low_;
                page_buffer_[offset * 2 + 1] = frame_[3];
                pending_low_ = 0xFF;
            }
            return;
        }
        case 0x4C: {
            if (model_.page_words == 0) return;
            if (!WritesLocked()) {
                const std::uint32_t base = (WordAddress() & ~(model_.page_words - 1)) * 2;
                for (std::uint32_t i = 0; i < page_buffer_.size(); ++i) {
                    StoreFlash(base + i,
                               static_cast<std::uint8_t>(flash_[base + i] & page_buffer_[i]));
                }
                StartBusy(model_.flash_write_us);
            }
            std::fill(page_buffer_.begin(), page_buffer_.end(), 0xFF);
            return;
        }
        case 0xC0: {
            if (WritesLocked()) return;
            const std::uint32_t address =
                ((static_cast<std::uint32_t>(frame_[1]) << 8) | frame_[2]) &
                (model_.eeprom_bytes - 1);
            // The EEPROM erases each cell itself before writing it.
            StoreEeprom(address, frame_[3]);
            StartBusy(model_.eeprom_write_us);
            return;
        }
        default:
            return;
    }
}

}  // namespace vertanum::hardware
