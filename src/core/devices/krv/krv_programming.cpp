// The KRV module's programming sequence on its AT90LS4433: program memory is written word by
// word, each byte with its own write time.
#include "devices/krv/krv.hpp"
#include "hardware/chips/at90s.hpp"
#include "hardware/programming_frame.hpp"

namespace vertanum {

namespace {

using namespace hardware;

constexpr int kSteps = 4604;
constexpr std::uint8_t kEcho = 0x53;
constexpr std::uint8_t kDeviceCode = 0x03;
constexpr std::uint8_t kFuse = 0xA2;
constexpr std::uint8_t kLock = 0xF9;
constexpr std::uint16_t kWords = TKRV::kFirmwareSize / 2;

// In lock mode 3, which this sequence itself leaves the chip in, the AT90LS4433 answers 00 01 02
// in place of its signature; a chip erase clears the lock bits and shows the signature again.
bool SignatureHiddenByLock(TAT90LS4433& chip) {
    return chip.ReadSignatureByte(2) == 0x02 && chip.ReadSignatureByte(0) == 0x00 &&
           chip.ReadSignatureByte(1) == 0x01;
}

// What the sequence expects to spend after entering programming mode: the device code, the erase
// and programming mode entered anew; every EEPROM byte and program word with the write time of
// each byte; both read back; the fuse and lock bits and their check.
TimePlan ExpectedTime(const TAT90LS4433& chip) {
    const auto us = [&](double bytes, double counts = 0.0) {
        return LinkMicroseconds(chip.SPI, bytes, counts);
    };
    const double write = us(4, chip.WriteDelay);
    const double reenter = us(4, kLeaveCounts + kAvrResetPulseCounts + kAvrEntryCounts);
    return TimePlan()
        .Then(us(4) + us(4, chip.EraseDelay) + reenter)
        .Steps(TKRV::kEepromSize, write)
        .Steps(kWords, 2 * write)
        .Steps(TKRV::kEepromSize, us(4))
        .Steps(kWords, us(8))
        .Then(2 * write + reenter + us(8) + us(0, kLeaveCounts));
}

std::uint16_t ImageWord(const std::vector<std::uint8_t>& image, std::uint16_t w) {
    return static_cast<std::uint16_t>(image[2u * w] | (image[2u * w + 1] << 8));
}

ProgrammingResult ProgramKrv(TAT90LS4433& chip, ProgressDisplay& progress,
                             const std::vector<std::uint8_t>& flash,
                             const std::vector<std::uint8_t>& eeprom) {
    RequireImageSize(flash, TKRV::kFirmwareSize, "KRV program image");
    RequireImageSize(eeprom, TKRV::kEepromSize, "KRV EEPROM image");
    // Every step lets the window catch up first.
    const auto step = [&] {
        progress.ProcessEvents();
        progress.Advance();
    };

    if (chip.EnterProgramming() != kEcho) return kNoAnswer;
    progress.ExpectTime(ExpectedTime(chip));
    bool hidden = false;
    const ProgrammingResult code = DeviceCodeChecked(chip, [&] {
        if (chip.ReadSignatureByte(2) == kDeviceCode) return true;
        hidden = SignatureHiddenByLock(chip);
        return hidden;
    });
    if (code != 0) return code;
    if (hidden) {
        // A device back for service: erase the lock away and check the code it then shows.
        chip.ChipErase();
        ReachStage(SequenceStage::Erased);
        chip.LeaveProgramming();
        if (chip.EnterProgramming() != kEcho) return kNoAnswer;
        if (chip.ReadSignatureByte(2) != kDeviceCode) return kWrongDeviceCode;
    }
    chip.ChipErase();
    ReachStage(SequenceStage::Erased);
    chip.LeaveProgramming();
    if (chip.EnterProgramming() != kEcho) return kNoAnswer;

    for (std::uint16_t a = 0; a < TKRV::kEepromSize; ++a) {
        chip.WriteEepromByte(a, eeprom[a]);
        step();
    }
    for (std::uint16_t w = 0; w < kWords; ++w) {
        chip.WriteFlashWord(w, ImageWord(flash, w));
        step();
    }

    BeginVerifyingDisplay(progress);
    const auto item_step = [&](std::size_t) { step(); };
    const bool eeprom_matches = EepromMatches(chip, eeprom, TKRV::kEepromSize, item_step);
    if (!eeprom_matches || FirstDifference(
                               chip, kWords,
                               [&](std::size_t i) {
                                   const auto w = static_cast<std::uint16_t>(i);
                                   return chip.ReadFlashWord(w) == ImageWord(flash, w);
                               },
                               item_step) < kWords) {
        return ErasedAfterDifference(chip);
    }

    ReachStage(SequenceStage::Verified);
    chip.FuseBits = kFuse;
    chip.WriteFuseBits(kFuse);
    chip.LockBits = kLock;
    chip.WriteLockBits(kLock);
    // Lock mode 3 hides the signature, not the fuse and lock bits.
    return ConfirmAvrClosingWrites(chip, 1);
}

}  // namespace

std::int32_t TKRV::ProgramDevice(ProgressDisplay& progress, std::uint16_t port_number) {
    return ProgramInFrame<TAT90LS4433>(
        progress, messages(), port_number, kSteps,
        [&](TAT90LS4433& chip) { return ProgramKrv(chip, progress, FirmwareImage, EepromImage); });
}

}  // namespace vertanum
