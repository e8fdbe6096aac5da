// The QV710 modules' programming sequence on their ATmega8: program memory through 32-word
// pages, fuse and lock bytes read back after writing. The window is not served meanwhile.
#include "devices/qv710/qv710.hpp"
#include "hardware/chips/atmega8.hpp"
#include "hardware/programming_frame.hpp"

namespace vertanum {

namespace {

using namespace hardware;

constexpr int kSteps = 288;
constexpr std::uint8_t kEcho = 0x53;
constexpr std::uint8_t kDeviceCode = 0x07;
constexpr std::uint8_t kFuse = 0x31;
constexpr std::uint8_t kFuseHigh = 0xCF;
constexpr std::uint8_t kLock = 0x3C;
constexpr std::uint16_t kWords = TQV710::kFirmwareSize / 2;
constexpr unsigned kPageMask = 31;  // 32 words a page, 32 EEPROM bytes a step

// What the sequence expects to spend after entering programming mode: the device code and the
// erase; 32 EEPROM bytes with their write time, or a page of 32 program words loaded and
// written, a step; both read back; the closing writes and their check.
TimePlan ExpectedTime(const TATMEGA8& chip) {
    const auto us = [&](double bytes, double counts = 0.0) {
        return LinkMicroseconds(chip.SPI, bytes, counts);
    };
    return TimePlan()
        .Then(us(4, kSignatureReadCounts) + us(4, chip.EraseDelay))
        .Steps(TQV710::kEepromSize / 32, 32 * us(4, chip.EepromWriteDelay))
        .Steps(kWords / 32, 32 * us(8) + us(4, chip.PageWriteDelay))
        .Steps(TQV710::kEepromSize / 32, 32 * us(4))
        .Steps(kWords / 32, 32 * us(8))
        .Then(us(12, 3.0 * chip.PageWriteDelay) + us(4, kLeaveCounts + kAvrEntryCounts) + us(12) +
              us(0, kLeaveCounts));
}

ProgrammingResult ProgramQv710(TATMEGA8& chip, ProgressDisplay& progress,
                               const std::vector<std::uint8_t>& flash,
                               const std::vector<std::uint8_t>& eeprom) {
    RequireImageSize(flash, TQV710::kFirmwareSize, "QV710 program image");
    RequireImageSize(eeprom, TQV710::kEepromSize, "QV710 EEPROM image");

    if (chip.EnterProgramming() != kEcho) return kNoAnswer;
    progress.ExpectTime(ExpectedTime(chip));
    const ProgrammingResult code =
        DeviceCodeChecked(chip, [&] { return chip.ReadSignatureByte(2) == kDeviceCode; });
    if (code != 0) return code;
    chip.ChipErase();
    ReachStage(SequenceStage::Erased);

    for (std::uint16_t a = 0; a < TQV710::kEepromSize; ++a) {
        chip.WriteEepromByte(a, eeprom[a]);
        if ((a & kPageMask) == kPageMask) progress.Advance();
    }
    for (std::uint16_t w = 0; w < kWords; ++w) {
        chip.LoadFlashPageByte(0, w, flash[2u * w]);
        chip.LoadFlashPageByte(1, w, flash[2u * w + 1]);
        if ((w & kPageMask) == kPageMask) {
            chip.WriteFlashPage(w);
            progress.Advance();
        }
    }

    BeginVerifyingDisplay(progress);
    const auto page_step = [&](std::size_t i) {
        if ((i & kPageMask) == kPageMask) progress.Advance();
    };
    const bool eeprom_matches = EepromMatches(chip, eeprom, TQV710::kEepromSize, page_step);
    if (!eeprom_matches || !ProgramWordsMatch(chip, kWords, flash, page_step)) {
        return ErasedAfterDifference(chip);
    }

    return WriteAndConfirmClosingBytes(chip, kFuse, kFuseHigh, kLock, 1);
}

}  // namespace

std::int32_t TQV710::ProgramDevice(ProgressDisplay& progress, std::uint16_t port_number) {
    return ProgramInFrame<TATMEGA8>(progress, messages(), port_number, kSteps, [&](TATMEGA8& chip) {
        return ProgramQv710(chip, progress, FirmwareImage, EepromImage);
    });
}

}  // namespace vertanum
