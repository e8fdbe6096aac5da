// The Qirel's programming sequence on its ATtiny26: program memory through 16-word pages, fuse
// and lock bytes read back after writing, the window served after every step.
#include "devices/qirel/qirel.hpp"
#include "hardware/chips/attiny26.hpp"
#include "hardware/programming_frame.hpp"

namespace vertanum {

namespace {

using namespace hardware;

constexpr int kSteps = 144;
constexpr std::uint8_t kEcho = 0x53;
constexpr std::uint8_t kSignature1 = 0x91;
constexpr std::uint8_t kSignature2 = 0x09;
constexpr std::uint8_t kFuse = 0xE1;
constexpr std::uint8_t kFuseHigh = 0x17;
constexpr std::uint8_t kLock = 0x00;
constexpr std::uint16_t kWords = TQirel::kFirmwareSize / 2;
constexpr unsigned kPageMask = 15;  // 16 words a page, 16 EEPROM bytes a step

// What the sequence expects to spend after entering programming mode: the signature, the erase
// and programming mode entered anew; 16 EEPROM bytes with their write time, or a page of 16
// program words loaded and written, a step; both read back; the closing writes and their check.
TimePlan ExpectedTime(const TATTINY26& chip) {
    const auto us = [&](double bytes, double counts = 0.0) {
        return LinkMicroseconds(chip.SPI, bytes, counts);
    };
    const double reenter = us(4, kLeaveCounts + kAvrResetPulseCounts + kAvrEntryCounts);
    return TimePlan()
        .Then(us(8) + us(4, chip.EraseDelay) + reenter)
        .Steps(TQirel::kEepromSize / 16, 16 * us(4, chip.EepromWriteDelay))
        .Steps(kWords / 16, 16 * us(8) + us(4, chip.PageWriteDelay))
        .Steps(TQirel::kEepromSize / 16, 16 * us(4))
        .Steps(kWords / 16, 16 * us(8))
        .Then(us(8, 2.0 * chip.FuseWriteDelay) + us(4, chip.PageWriteDelay) + reenter + us(12) +
              us(0, kLeaveCounts));
}

ProgrammingResult ProgramQirel(TATTINY26& chip, ProgressDisplay& progress,
                               const std::vector<std::uint8_t>& flash,
                               const std::vector<std::uint8_t>& eeprom) {
    RequireImageSize(flash, TQirel::kFirmwareSize, "Qirel program image");
    RequireImageSize(eeprom, TQirel::kEepromSize, "Qirel EEPROM image");

    if (chip.EnterProgramming() != kEcho) return kNoAnswer;
    progress.ExpectTime(ExpectedTime(chip));
    const ProgrammingResult code = SignatureChecked(chip, kSignature1, kSignature2);
    if (code != 0) return code;
    chip.ChipErase();
    ReachStage(SequenceStage::Erased);
    chip.LeaveProgramming();
    if (chip.EnterProgramming() != kEcho) return kNoAnswer;

    for (std::uint16_t a = 0; a < TQirel::kEepromSize; ++a) {
        chip.WriteEepromByte(a, eeprom[a]);
        if ((a & kPageMask) == kPageMask) AdvanceAndServe(progress);
    }
    for (std::uint16_t w = 0; w < kWords; ++w) {
        chip.LoadFlashPageByte(0, w, flash[2u * w]);
        chip.LoadFlashPageByte(1, w, flash[2u * w + 1]);
        if ((w & kPageMask) == kPageMask) {
            chip.WriteFlashPage(w);
            AdvanceAndServe(progress);
        }
    }

    BeginVerifyingDisplay(progress);
    const auto page_step = [&](std::size_t i) {
        if ((i & kPageMask) == kPageMask) AdvanceAndServe(progress);
    };
    const bool eeprom_matches = EepromMatches(chip, eeprom, TQirel::kEepromSize, page_step);
    if (!eeprom_matches || !ProgramWordsMatch(chip, kWords, flash, page_step)) {
        return ErasedAfterDifference(chip);
    }

    return WriteAndConfirmClosingBytes(chip, kFuse, kFuseHigh, kLock, 1);
}

}  // namespace

std::int32_t TQirel::ProgramDevice(ProgressDisplay& progress, std::uint16_t port_number) {
    return ProgramInFrame<TATTINY26>(
        progress, messages(), port_number, kSteps,
        [&](TATTINY26& chip) { return ProgramQirel(chip, progress, FirmwareImage, EepromImage); });
}

}  // namespace vertanum
