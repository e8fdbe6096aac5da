// The Frastoven consoles' programming sequence on their ATmega161: program memory through the
// page buffer, each 64-word page committed after word offset 47 and again after offset 63 (the
// second write covers the whole page); the fuse and lock bytes read back after writing.
#include "devices/frastoven/frastoven.hpp"
#include "hardware/chips/atmega161.hpp"
#include "hardware/programming_frame.hpp"

namespace vertanum {

namespace {

using namespace hardware;

constexpr int kSteps = 544;
constexpr std::uint8_t kEcho = 0x53;
constexpr std::uint8_t kSignature1 = 0x94;
constexpr std::uint8_t kSignature2 = 0x01;
constexpr std::uint8_t kFuse = 0xC5;
constexpr std::uint8_t kLock = 0xFC;
constexpr std::uint16_t kWords = TFrastoven::kFirmwareSize / 2;
// Offsets 47 and 63 of every 64: two page writes a page, two steps per 64 EEPROM bytes.
constexpr unsigned kStepMask = 0x2F;

bool IsStep(unsigned index) {
    return (index & kStepMask) == kStepMask;
}

// What the sequence expects to spend after entering programming mode: the signature, the erase
// and programming mode entered anew; the EEPROM bytes with their write time, the program words
// loaded and every page written twice; both read back; the fuse and lock bits and their check.
// Of every 64 items the first step takes 48, the second 16.
TimePlan ExpectedTime(const TATMEGA161& chip) {
    const auto us = [&](double bytes, double counts = 0.0) {
        return LinkMicroseconds(chip.SPI, bytes, counts);
    };
    constexpr double kLeave161Counts = 100000.0;
    const double reenter = us(4, kLeave161Counts + kAvrResetPulseCounts + kAvrEntryCounts);
    const double page_write = us(4, chip.PageWriteDelay);
    TimePlan plan;
    plan.Then(us(8) + us(4, chip.EraseDelay) + reenter);
    const auto blocks = [&](std::size_t items, double item_us, double step_us) {
        for (std::size_t block = 0; block < items / 64; ++block) {
            plan.Steps(1, 48 * item_us + step_us).Steps(1, 16 * item_us + step_us);
        }
    };
    blocks(TFrastoven::kEepromSize, us(4, chip.EepromWriteDelay), 0.0);
    blocks(kWords, us(8), page_write);
    blocks(TFrastoven::kEepromSize, us(4), 0.0);
    blocks(kWords, us(8), 0.0);
    return plan.Then(2 * page_write + reenter + us(8) + us(0, kLeave161Counts));
}

ProgrammingResult ProgramFrastoven(TATMEGA161& chip, ProgressDisplay& progress,
                                   const std::vector<std::uint8_t>& flash,
                                   const std::vector<std::uint8_t>& eeprom) {
    RequireImageSize(flash, TFrastoven::kFirmwareSize, "Frastoven program image");
    RequireImageSize(eeprom, TFrastoven::kEepromSize, "Frastoven EEPROM image");

    if (chip.EnterProgramming() != kEcho) return kNoAnswer;
    progress.ExpectTime(ExpectedTime(chip));
    const ProgrammingResult code = SignatureChecked(chip, kSignature1, kSignature2);
    if (code != 0) return code;
    chip.ChipErase();
    ReachStage(SequenceStage::Erased);
    chip.LeaveProgramming();
    if (chip.EnterProgramming() != kEcho) return kNoAnswer;

    for (std::uint16_t a = 0; a < TFrastoven::kEepromSize; ++a) {
        chip.WriteEepromByte(a, eeprom[a]);
        if (IsStep(a)) AdvanceAndServe(progress);
    }
    for (std::uint16_t w = 0; w < kWords; ++w) {
        chip.LoadFlashPageByte(0, w, flash[2u * w]);
        chip.LoadFlashPageByte(1, w, flash[2u * w + 1]);
        if (IsStep(w)) {
            chip.WriteFlashPage(w);
            AdvanceAndServe(progress);
        }
    }

    BeginVerifyingDisplay(progress);
    const auto step = [&](std::size_t i) {
        if (IsStep(static_cast<unsigned>(i))) AdvanceAndServe(progress);
    };
    const bool eeprom_matches = EepromMatches(chip, eeprom, TFrastoven::kEepromSize, step);
    if (!eeprom_matches || !ProgramWordsMatch(chip, kWords, flash, step)) {
        return ErasedAfterDifference(chip);
    }

    ReachStage(SequenceStage::Verified);
    chip.LockBits = kLock;
    chip.FuseBits = kFuse;
    chip.WriteFuseBits(kFuse);
    chip.WriteLockBits(kLock);
    return ConfirmAvrClosingWrites(chip, 2);
}

}  // namespace

std::int32_t TFrastoven::ProgramDevice(ProgressDisplay& progress, std::uint16_t port_number) {
    return ProgramInFrame<TATMEGA161>(
        progress, messages(), port_number, kSteps, [&](TATMEGA161& chip) {
            return ProgramFrastoven(chip, progress, FirmwareImage, EepromImage);
        });
}

}  // namespace vertanum
