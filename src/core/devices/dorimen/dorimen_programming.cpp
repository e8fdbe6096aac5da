// The Dorimen panels' programming sequence on their ATmega8: the chip is erased twice, each
// time after programming mode has been entered anew; program memory through 32-word pages;
// fuse and lock bytes read back after writing.
#include "devices/dorimen/dorimen.hpp"
#include "hardware/chips/atmega8.hpp"
#include "hardware/programming_frame.hpp"

namespace vertanum {

namespace {

using namespace hardware;

constexpr int kSteps = 288;
constexpr std::uint8_t kEcho = 0x53;
constexpr std::uint8_t kDeviceCode = 0x07;
constexpr std::uint8_t kFuse = 0x3F;
constexpr std::uint8_t kFuseHigh = 0xDF;
constexpr std::uint8_t kLock = 0x3C;
constexpr std::uint16_t kWords = TDorimen::kFirmwareSize / 2;
constexpr unsigned kPageMask = 31;  // 32 words a page, 32 EEPROM bytes a step

// What the sequence expects to spend after entering programming mode: the device code, two
// erases and programming mode entered anew three times; 32 EEPROM bytes with their write time,
// or a page of 32 program words loaded and written, a step; both read back; the closing writes
// and their check.
TimePlan ExpectedTime(const TATMEGA8& chip) {
    const auto us = [&](double bytes, double counts = 0.0) {
        return LinkMicroseconds(chip.SPI, bytes, counts);
    };
    const double reenter = us(4, kLeaveCounts + kAvrEntryCounts);
    return TimePlan()
        .Then(us(4, kSignatureReadCounts) + 3 * reenter + 2 * us(4, chip.EraseDelay))
        .Steps(TDorimen::kEepromSize / 32, 32 * us(4, chip.EepromWriteDelay))
        .Steps(kWords / 32, 32 * us(8) + us(4, chip.PageWriteDelay))
        .Steps(TDorimen::kEepromSize / 32, 32 * us(4))
        .Steps(kWords / 32, 32 * us(8))
        .Then(us(12, 3.0 * chip.PageWriteDelay) + reenter + us(12) + us(0, kLeaveCounts));
}

ProgrammingResult ProgramDorimen(TATMEGA8& chip, ProgressDisplay& progress,
                                 const std::vector<std::uint8_t>& flash,
                                 const std::vector<std::uint8_t>& eeprom) {
    RequireImageSize(flash, TDorimen::kFirmwareSize, "Dorimen program image");
    RequireImageSize(eeprom, TDorimen::kEepromSize, "Dorimen EEPROM image");
    const auto reenter = [&] {
        chip.LeaveProgramming();
        return chip.EnterProgramming() == kEcho;
    };

    if (chip.EnterProgramming() != kEcho) return kNoAnswer;
    progress.ExpectTime(ExpectedTime(chip));
    const ProgrammingResult code =
        DeviceCodeChecked(chip, [&] { return chip.ReadSignatureByte(2) == kDeviceCode; });
    if (code != 0) return code;
    if (!reenter()) return kNoAnswer;
    chip.ChipErase();
    ReachStage(SequenceStage::Erased);
    if (!reenter()) return kNoAnswer;
    chip.ChipErase();
    if (!reenter()) return kNoAnswer;

    for (std::uint16_t a = 0; a < TDorimen::kEepromSize; ++a) {
        chip.WriteEepromByte(a, eeprom[a]);
        if ((a & kPageMask) == kPageMask) AdvanceAndServe(progress);
    }
    for (std::uint16_t w = 0; w < kWords; ++w) {
        chip.LoadFlashPageByte(0, w, flash[2u * w]);
        chip.LoadFlashPageByte(1, w, flash[2u * w + 1]);
        if ((w & kPageMask) == kPageMask) {
            chip.WriteFlashPage(w);
            progress.ProcessEvents();
            progress.Advance();
        }
    }

    BeginVerifyingDisplay(progress);
    const auto page_step = [&](std::size_t i) {
        if ((i & kPageMask) == kPageMask) AdvanceAndServe(progress);
    };
    const bool eeprom_matches = EepromMatches(chip, eeprom, TDorimen::kEepromSize, page_step);
    if (!eeprom_matches) return ErasedAfterDifference(chip);
    const bool flash_matches = FirstDifference(
                                   chip, kWords,
                                   [&](std::size_t i) {
                                       const auto w = static_cast<std::uint16_t>(i);
                                       // High byte first, as the chip's word is built.
                                       const unsigned high = chip.ReadFlashByte(1, w);
                                       const unsigned word = high * 256u + chip.ReadFlashByte(0, w);
                                       return word == flash[2u * w] + 256u * flash[2u * w + 1];
                                   },
                                   page_step) == kWords;
    if (!flash_matches) return ErasedAfterDifference(chip);

    return WriteAndConfirmClosingBytes(chip, kFuse, kFuseHigh, kLock, 1);
}

}  // namespace

std::int32_t TDorimen::ProgramDevice(ProgressDisplay& progress, std::uint16_t port_number) {
    return ProgramInFrame<TATMEGA8>(progress, messages(), port_number, kSteps, [&](TATMEGA8& chip) {
        return ProgramDorimen(chip, progress, FirmwareImage, EepromImage);
    });
}

}  // namespace vertanum
