#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vertanum::hardware {

enum class ChipType { AT89S53, AT90LS4433, ATmega8, ATmega161, ATtiny26 };
std::string ChipName(ChipType type);
// The crystal on the board that carries a chip of `type`, in hertz; 0 for none.
double BoardCrystalHz(ChipType type);

enum class ChipMemory { Flash, Eeprom };
enum class ConfigByte { Fuse, FuseHigh, Lock };

// A memory cell bit that keeps one level whatever is written (flash address in bytes, the low
// byte of a program word first).
struct StuckBit {
    ChipMemory memory = ChipMemory::Flash;
    std::uint32_t address = 0;
    int bit = 0;
    bool level = false;
};

// A fuse or lock byte that reads back with these bits inverted, counted from the lowest bit the
// chip has in that byte (the AT90S4433's lock bits stand in bits 2 and 1: 0x01 inverts bit 1).
struct WrongReadBack {
    ConfigByte which = ConfigByte::Fuse;
    std::uint8_t xor_mask = 0x01;
};

struct ChipFaults {
    bool no_echo = false;  // never answers Programming Enable (and so never enters programming)
    std::optional<std::array<std::uint8_t, 3>> signature;  // another chip's signature bytes
    std::vector<StuckBit> stuck_bits;
    std::vector<WrongReadBack> wrong_read_backs;
    // The chip's clock in hertz in place of what its fuses and its board select; 0 for none.
    std::optional<double> clock_hz;
    bool no_crystal = false;  // the board carries no crystal (or it does not oscillate)
    // SCK phases too short for the chip's clock are always counted; with this they are also lost
    // to the chip, as on a real one, and its frame slips.
    bool enforce_timing = true;
    // One in this many of the AT89S53's byte writes is slow (a worn cell): past the typical
    // 2.5 ms, up to 4 ms. 0 for none, where a run must take the same course on every cable.
    std::uint32_t slow_write_one_in = 50;
};

// What the chip saw of SCK phases too short for its clock while it was in programming reset.
struct SckTiming {
    std::uint64_t violations = 0;
    double shortest_phase_us = 0.0;  // the shortest of them; 0 with none
    // The first byte of the instruction the first violation fell in; none while the chip was
    // still shifting in an instruction's first byte.
    std::optional<std::uint8_t> first_instruction;
    std::uint64_t edges_lost = 0;  // edges the chip did not take (enforced timing only)
};

// A target microcontroller on the cable, driven only through its RESET, SCK and MOSI levels and
// answering on MISO: MOSI is sampled on the rising SCK edge, MISO shifts on the falling edge and
// so holds its bit while SCK is high. Memories start erased (0xFF).
class SimulatedChip {
  public:
    virtual ~SimulatedChip() = default;

    // The cable calls this whenever one of the three lines changes, at the time of the current
    // clock.
    void SetLines(bool reset, bool sck, bool mosi);
    // The level the chip drives on MISO now. A chip without a clock holds it low.
    bool Miso();

    // The clock the chip runs at now, in hertz; 0 when it has none (a crystal selected by its
    // fuses but missing, or `clock_hz` 0).
    double ClockHz() const;
    // What the chip's SCK must exceed, in microseconds: each high and low phase (an AVR: two
    // cycles of its clock, three from 12 MHz) and the whole period (the AT89S53: 40 cycles of its
    // crystal). 0 where there is no such rule; infinite without a clock.
    double MinimumPhaseMicroseconds() const;
    double MinimumPeriodMicroseconds() const;
    const SckTiming& Timing() const { return timing_; }

    ChipType Type() const { return type_; }
    // Program memory bytes (low byte of each word first) and data EEPROM as the chip holds them.
    const std::vector<std::uint8_t>& Flash() const { return flash_; }
    const std::vector<std::uint8_t>& Eeprom() const { return eeprom_; }
    // The fuse and lock bytes as stored, unused bits 1 (0 is programmed).
    std::uint8_t FuseBits() const { return fuse_; }
    std::uint8_t FuseHighBits() const { return fuse_high_; }
    std::uint8_t LockBits() const { return lock_; }
    bool ProgrammingEnabled() const { return enabled_; }
    // The signature its reads answer when nothing hides it; none for a chip without one.
    virtual std::optional<std::array<std::uint8_t, 3>> Signature() const { return std::nullopt; }
    // Which of the configuration bytes the chip has (every chip has lock bits).
    virtual bool HasFuse() const { return false; }
    virtual bool HasFuseHigh() const { return false; }
    // Instructions lost because they came while a write or an erase was still running.
    std::uint64_t IgnoredWhileBusy() const { return ignored_while_busy_; }
    // Chip erases since the chip was made (its making erases it once).
    std::uint64_t Erasures() const { return erasures_; }

    // The chip moved to another bench and powered up there with `faults`, on the current clock:
    // it keeps its memories, fuses (now running) and lock bits, nothing of the lines and times.
    void PowerUp(ChipFaults faults);

    // Puts content into the chip as if programmed before (stuck bits still apply).
    void LoadFlash(const std::vector<std::uint8_t>& bytes);
    void LoadEeprom(const std::vector<std::uint8_t>& bytes);

  protected:
    SimulatedChip(ChipType type, bool programming_reset_level, std::size_t flash_bytes,
                  std::size_t eeprom_bytes, ChipFaults faults);

    // One byte has come in; returns the byte to shift out during the next one.
    virtual std::uint8_t OnByte(std::uint8_t in) = 0;
    // The chip has just been put into (or taken out of) its programming reset state.
    virtual void OnProgrammingReset() {}
    // RESET has left the programming level: the fuses written meanwhile take effect.
    virtual void OnProgrammingLeft() {}
    // The clock the chip's fuses and board give it, in hertz (0: none).
    virtual double OwnClockHz() const = 0;
    // The SCK rules of the chip in cycles of its clock (see MinimumPhaseMicroseconds).
    virtual double MinimumPhaseCycles(double clock_hz) const {
        return clock_hz >= 12e6 ? 3.0 : 2.0;
    }
    virtual double MinimumPeriodCycles() const { return 0.0; }
    // The first byte of the instruction being shifted in, once it is known.
    virtual std::optional<std::uint8_t> CurrentInstruction() const = 0;

    std::uint64_t Now() const;
    bool Busy() const;
    void StartBusy(double microseconds);
    // True (and counted) when an instruction must be dropped because the chip is busy.
    bool DropWhenBusy();
    double MicrosecondsSinceReset() const;

    void StoreFlash(std::uint32_t address, std::uint8_t value);
    void StoreEeprom(std::uint32_t address, std::uint8_t value);
    void EraseFlash();
    void EraseEeprom();
    // `value` as read, with the read-back faults of `which`; `lowest_bit` is the lowest bit the
    // chip has in that byte.
    std::uint8_t ReadBack(ConfigByte which, std::uint8_t value, std::uint8_t lowest_bit = 1) const;

    ChipFaults faults_;
    bool enabled_ = false;
    std::uint8_t fuse_ = 0xFF;
    std::uint8_t fuse_high_ = 0xFF;
    std::uint8_t lock_ = 0xFF;
    std::vector<std::uint8_t> flash_;
    std::vector<std::uint8_t> eeprom_;

  private:
    void ResetChanged();
    void ClockEdge(bool sck, bool mosi);
    // The SCK line has held one level since `line_since_`: long enough, the chip takes it.
    void Settle();
    void RecordViolation(double phase_us);
    std::uint64_t MicrosecondsToTicks(double microseconds) const;
    std::uint8_t Stuck(ChipMemory memory, std::uint32_t address, std::uint8_t value) const;

    ChipType type_;
    bool programming_level_;
    bool reset_ = false;
    bool sck_ = false;
    bool selected_ = false;
    bool byte_done_ = false;
    int bits_ = 0;
    std::uint8_t in_ = 0;
    std::uint8_t out_ = 0xFF;
    std::uint8_t next_out_ = 0xFF;
    std::uint64_t busy_until_ = 0;
    std::uint64_t reset_since_ = 0;
    std::uint64_t ignored_while_busy_ = 0;
    std::uint64_t erasures_ = 0;
    // SCK as the line carries it and as the chip has taken it (they differ only while timing is
    // enforced and the line's last level has not lasted long enough yet).
    bool line_sck_ = false;
    bool line_mosi_at_rise_ = false;
    std::uint64_t line_since_ = 0;
    std::uint64_t last_rise_ = 0;
    bool rise_ignored_ = false;  // the high phase now on the line came too soon after the last
    SckTiming timing_;
};

}  // namespace vertanum::hardware
