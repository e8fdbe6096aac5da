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

ProgrammingResult ProgramQirel(TATTINY26& chip, ProgressDisplay& progress,
                               const std::vector<std::uint8_t>& flash,
                               const std::vector<std::uint8_t>& eeprom) {
    RequireImageSize(flash, TQirel::kFirmwareSize, "Qirel program image");
    RequireImageSize(eeprom, TQirel::kEepromSize, "Qirel EEPROM image");

    if (chip.EnterProgramming() != kEcho) return kNoAnswer;
    const ProgrammingResult code = SignatureChecked(chip, kSignature1, kSignature2);
    if (code != 0) return code;
    chip.ChipErase();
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
