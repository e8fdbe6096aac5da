#include "hardware/sim/at89s53_chip.hpp"

namespace vertanum::hardware {

namespace {
constexpr std::uint32_t kFlashBytes = 12 * 1024;
constexpr double kTypicalWriteMinUs = 1500.0;
constexpr double kTypicalWriteMaxUs = 2500.0;
constexpr double kSlowWriteMaxUs = 4000.0;
constexpr double kEraseUs = 16000.0;
constexpr double kLockWriteUs = 2500.0;
// With no crystal the datasheet asks for 10 ms of RST high before Programming Enable.
constexpr double kEnableAfterResetUs = 10000.0;
}  // namespace

At89s53SimChip::At89s53SimChip(ChipFaults faults)
    : SimulatedChip(ChipType::AT89S53, true, kFlashBytes, 0, std::move(faults)) {}

std::uint32_t At89s53SimChip::Address() const {
    return (static_cast<std::uint32_t>(frame_[0] >> 3) << 8) | ((frame_[0] & 0x04u) << 11) |
           frame_[1];
}

std::uint8_t At89s53SimChip::OnByte(std::uint8_t in) {
    frame_[static_cast<std::size_t>(index_)] = in;
    ++index_;
    std::uint8_t out = 0xFF;
    if (index_ == 2) {
        if (frame_[0] == 0xAC && frame_[1] == 0x53) {
            if (!enabled_ && !faults_.no_echo && MicrosecondsSinceReset() >= kEnableAfterResetUs) {
                enabled_ = true;
            }
        } else if (enabled_ && (frame_[0] & 0x03) == 0x01) {
            if (Busy()) {
                // DATA polling, the chip's own signal of a write's end: while a byte is written,
                // a read answers the complement of the datum's bit 7; while the chip erases, it
                // reads 00H. Nothing is lost by asking.
                out = erasing_ ? 0x00 : static_cast<std::uint8_t>(last_written_ ^ 0x80u);
            } else if (ReadsLocked()) {
                out = 0x00;
            } else {
                const std::uint32_t address = Address();
                if (address < flash_.size()) out = flash_[address];
            }
        }
    } else if (index_ == 3) {
        index_ = 0;
        if (enabled_) Execute();
    }
    return out;
}

double At89s53SimChip::DrawWriteMicroseconds() {
    // A small linear congruential generator: the same draws on every machine and library.
    const auto next = [this] {
        write_time_state_ = write_time_state_ * 1664525u + 1013904223u;
        return static_cast<double>(write_time_state_ >> 8) / static_cast<double>(1u << 24);
    };
    const std::uint32_t one_in = faults_.slow_write_one_in;
    const bool slow = one_in != 0 && static_cast<std::uint32_t>(next() * one_in) == 0;
    const double low = slow ? kTypicalWriteMaxUs : kTypicalWriteMinUs;
    const double high = slow ? kSlowWriteMaxUs : kTypicalWriteMaxUs;
    return low + (high - low) * next();
}

void At89s53SimChip::Execute() {
    const std::uint8_t b1 = frame_[0];
    const std::uint8_t b2 = frame_[1];
    const bool is_write = (b1 & 0x03) == 0x02 || (b1 == 0xAC && (b2 & 0x07) == 0x04) ||
                          (b1 == 0xAC && (b2 & 0x07) == 0x07);
    if (!is_write || DropWhenBusy()) return;
    if ((b1 & 0x03) == 0x02) {
        if (WritesLocked()) return;
        StoreFlash(Address(), frame_[2]);
        last_written_ = frame_[2];
        erasing_ = false;
        StartBusy(DrawWriteMicroseconds());
    } else if ((b2 & 0x07) == 0x04) {
        EraseFlash();
        lock_ = 0xFF;
        erasing_ = true;
        StartBusy(kEraseUs);
    } else {
        lock_ &= static_cast<std::uint8_t>(b2 | 0x1F);
        last_written_ = 0xFF;
        erasing_ = false;
        StartBusy(kLockWriteUs);
    }
}

}  // namespace vertanum::hardware
