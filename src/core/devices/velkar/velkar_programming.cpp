// The Velkar family's programming sequence on its AT89S53: no device code to read, so a test
// byte written and read back is the check that a working chip answers; then every byte of the
// 12 KB image by its own instruction, each write ended by the chip's DATA polling, verified byte
// by byte, and the chip locked, the lock confirmed by a byte that no longer reads as written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "devices/velkar/velkar.hpp"
#include "hardware/chips/at89s.hpp"
#include "hardware/delays.hpp"
#include "hardware/programming_frame.hpp"

namespace vertanum {

namespace {

using namespace hardware;

constexpr int kSteps = 24574;
constexpr std::uint8_t kTestByte = 0xA5;
constexpr std::uint32_t kTestByteWait = 5000;
constexpr std::uint8_t kLock = 0x1F;
constexpr std::uint16_t kBytes = TVelkar::kFirmwareSize;
// The position the verification starts from: the last address written.
constexpr int kVerifyStart = kBytes - 1;
// Bytes written between two looks at the window; on a USB cable, their polls in one exchange.
constexpr std::size_t kWriteBlock = 64;

// What the sequence expects to spend after entering programming mode: two erases, each followed
// by programming mode entered anew, and the test byte between them; every byte written and
// polled until the chip has ended its write (typically 2.5 ms from the write), then read back;
// the lock bits and their check.
TimePlan ExpectedTime(const TAT89S53& chip) {
    const auto us = [&](double bytes, double counts = 0.0) {
        return LinkMicroseconds(chip.SPI, bytes, counts);
    };
    const double instruction = us(3);
    const double first_poll = TAT89S53::kFirstPollCount * kMicrosecondsPerCount;
    const double polls =
        std::max(1.0, std::ceil((TAT89S53::kTypicalWriteUs - first_poll) / instruction));
    const double write = instruction + first_poll + polls * instruction;
    // The driver's waits after an erase and after the lock write.
    constexpr double kEraseCounts = 200000.0;
    constexpr double kLockWriteCounts = 5000.0;
    const double erase = us(3, kEraseCounts) + us(3, kLeaveCounts + kAt89sEntryCounts);
    return TimePlan()
        .Then(erase + write + us(3, kTestByteWait) + erase)
        .Steps(kBytes, write)
        .Steps(kBytes, instruction)
        .Then(us(3, kLockWriteCounts) + us(6, kLeaveCounts + kAt89sEntryCounts) +
              us(0, kLeaveCounts));
}

// A byte of the image that a locked chip cannot read back as written: a locked AT89S53 answers
// 00H, an empty line FFH. None in an image of only those: the lock is then taken on trust.
std::optional<std::uint16_t> LockWitness(const std::vector<std::uint8_t>& image) {
    for (std::size_t a = 0; a < image.size(); ++a) {
        if (image[a] != 0x00 && image[a] != 0xFF) return static_cast<std::uint16_t>(a);
    }
    return std::nullopt;
}

ProgrammingResult ProgramVelkar(TAT89S53& chip, ProgressDisplay& progress,
                                const std::vector<std::uint8_t>& image) {
    RequireImageSize(image, TVelkar::kFirmwareSize, "Velkar program image");

    // The answer to Programming Enable carries nothing on this chip.
    chip.EnterProgramming();
    CurrentLinkReport().closing_bytes = kLockBitsName;
    progress.ExpectTime(ExpectedTime(chip));
    chip.ChipErase();
    ReachStage(SequenceStage::Erased);
    chip.LeaveProgramming();
    chip.EnterProgramming();

    chip.WriteFlashByte(0x0000, kTestByte);
    chip.SPI.Wait(kTestByteWait);
    const std::uint8_t test = chip.ReadFlashByte(0x0000);
    if (test != kTestByte) {
        CurrentLinkReport().failed_answers = {test};
        if (!LoopBackIntact()) return kCableLost;
        chip.ChipErase();
        return kNoAnswer;
    }
    chip.ChipErase();
    chip.LeaveProgramming();
    chip.EnterProgramming();

    for (std::size_t a = 0; a < kBytes; a += kWriteBlock) {
        const std::size_t count = std::min(kWriteBlock, kBytes - a);
        chip.WriteFlashBytes(static_cast<std::uint16_t>(a), &image[a], count);
        for (std::size_t i = 0; i < count; ++i) AdvanceAndServe(progress);
    }

    BeginVerifyingDisplay(progress);
    progress.SetMaximum(kSteps);
    progress.SetPosition(kVerifyStart);
    const std::size_t differs = FirstDifference(
        chip, kBytes,
        [&](std::size_t a) {
            const auto address = static_cast<std::uint16_t>(a);
            return chip.ReadFlashByte(address) == image[address];
        },
        [&](std::size_t) {
            progress.ProcessEvents();
            progress.Advance();
        });
    if (differs < kBytes) {
        // The programming run tells the user; telling them here too would say it twice.
        return ErasedAfterDifference(chip);
    }

    ReachStage(SequenceStage::Verified);
    chip.LockBits = kLock;
    chip.WriteLockBits(kLock);
    // The chip has no read of its lock bits; a locked one no longer verifies.
    const std::optional<std::uint16_t> witness = LockWitness(image);
    return ConfirmClosingWrites(
        chip, kVerifyStart + 2,  // the last address compared plus two
        [&] {
            chip.EnterProgramming();
            return true;
        },
        [&] { chip.WriteLockBits(kLock); },
        [&]() -> std::string {
            if (!witness) return {};
            if (chip.ReadFlashByte(*witness) != image[*witness]) return {};
            char text[96];
            std::snprintf(text, sizeof text,
                          "lock-биты не записаны: байт 0x%04X читается, как записан", *witness);
            return text;
        });
}

}  // namespace

std::int32_t TVelkar::ProgramDevice(ProgressDisplay& progress, std::uint16_t port_number) {
    return ProgramInFrame<TAT89S53>(progress, messages(), port_number, kSteps, [&](TAT89S53& chip) {
        return ProgramVelkar(chip, progress, FirmwareImage);
    });
}

}  // namespace vertanum
