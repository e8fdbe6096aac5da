#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/messages.hpp"
#include "framework/progress_display.hpp"
#include "hardware/chips/atmel_chip.hpp"
#include "hardware/spi.hpp"

namespace vertanum::hardware {

// The outcome of a programming sequence: a negative code below, or success (1, 2 or a count).
using ProgrammingResult = std::int32_t;
inline constexpr ProgrammingResult kWrongDeviceCode = -1;  // another chip answers
inline constexpr ProgrammingResult kWriteError = -2;       // a read-back differs
inline constexpr ProgrammingResult kNoAnswer = -3;         // no answer to Programming Enable
inline constexpr ProgrammingResult kCableLost = -4;        // the cable's loop-back broke off

inline constexpr const char* kProgrammingStatus = "Программирование";
inline constexpr const char* kVerifyingStatus = "Проверка";
inline constexpr const char* kIdleStatus = "     ";

// The display at the start of a sequence: "Программирование", the sequence's step count as the
// maximum, position 0, percentage on.
void BeginProgrammingDisplay(ProgressDisplay& progress, int maximum);
// The verification phase: "Проверка", percentage on; the position goes on from where it stands.
// Every image has been written by then (the stage a stop would leave).
void BeginVerifyingDisplay(ProgressDisplay& progress);
// The display when no sequence runs: no time expected, five spaces, maximum 100, position 0,
// percentage off.
void EndProgrammingDisplay(ProgressDisplay& progress);

// How far the sequence has come (kept in the link report of the run).
void ReachStage(SequenceStage stage);

// What instructions take on `spi`: `bytes` bytes of eight bits, two SCK phases each, and
// `counts` delay counts. What the sequences expect their steps to take is made of it.
double LinkMicroseconds(const TSPI& spi, double bytes, double counts = 0.0);
// The delay counts of entering programming mode as the chip drivers do it (the AT89S53; an AVR,
// and the RESET pulse some AVRs get first) and of leaving it; the bytes come on top.
inline constexpr double kAt89sEntryCounts = 1500.0 + 1500.0 + 10000.0 + 20000.0;
inline constexpr double kAvrEntryCounts = 25000.0 + 20000.0;
inline constexpr double kAvrResetPulseCounts = 1500.0 + 1500.0;
inline constexpr double kLeaveCounts = 20000.0;
// The ATmega8 driver's wait after reading a signature byte.
inline constexpr double kSignatureReadCounts = 20000.0;

// One step of a sequence: the bar moves on, then the window serves what is pending.
void AdvanceAndServe(ProgressDisplay& progress);

// How many items a verification reads back before it compares them: on a USB cable their
// answers come back in one exchange. A chip that differs early is read at most this many items
// further (reads only) before the sequence goes on as it would have.
inline constexpr std::size_t kVerifyBatch = 256;

// Compares `count` items with what was written, in order: `matches(i)` reads item i through the
// chip driver and compares it (whatever it reads must not depend on what it is answered),
// `step(i)` follows each item that matches. The reads go in batches of kVerifyBatch; the index
// of the first item that differs is returned, or `count` when all match.
template <typename Chip, typename Matches, typename Step>
std::size_t FirstDifference(Chip& chip, std::size_t count, Matches&& matches, Step&& step) {
    std::vector<bool> matched;
    for (std::size_t begin = 0; begin < count; begin += kVerifyBatch) {
        const std::size_t end = std::min(count, begin + kVerifyBatch);
        matched = chip.SPI.Batched([&] {
            std::vector<bool> results;
            results.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i) results.push_back(matches(i));
            return results;
        });
        for (std::size_t i = begin; i < end; ++i) {
            if (!matched[i - begin]) return i;
            step(i);
        }
    }
    return count;
}

// How often the closing writes are made and read back before a difference counts.
inline constexpr int kClosingWriteTries = 2;
// What the run says when the chip stopped answering after its closing writes.
inline constexpr const char* kNoAnswerAfterClosingWrites =
    "после записи fuse- и lock-битов микросхема не отвечает (fuse-биты могли выбрать другой "
    "источник тактирования)";

// A read-back that differs: the cable first (one that has come off reads every line high, and
// nothing more is sent into it), then the chip erased so that it is never left half-programmed.
template <typename Chip>
ProgrammingResult ErasedAfterDifference(Chip& chip) {
    if (!LoopBackIntact()) return kCableLost;
    chip.ChipErase();
    return kWriteError;
}

// After the closing writes, which a stray SCK edge may have garbled while the chip still
// echoes: programming mode is left and entered anew (`reenter`, true when the chip answers; the
// RESET level puts a chip out of step back at the start of an instruction) and `differences`
// reads what the chip lets be read of them (a text for a person, empty when all is as written).
// A difference is written again (`write_again`, in the sequence's order) and read again, up to
// kClosingWriteTries. Gives `success` when the chip confirms; kCableLost when the cable's
// loop-back no longer follows; else kWriteError, with what was read in the link report and the
// chip erased when it still answers, so that a device with wrong fuses or an open lock does not
// leave the bench with its program in it.
template <typename Chip, typename Reenter, typename WriteAgain, typename Differences>
ProgrammingResult ConfirmClosingWrites(Chip& chip, ProgrammingResult success, Reenter&& reenter,
                                       WriteAgain&& write_again, Differences&& differences) {
    for (int attempt = 1;; ++attempt) {
        chip.LeaveProgramming();
        const bool answers = reenter();
        const std::string found = answers ? differences() : kNoAnswerAfterClosingWrites;
        // What a cable that has come off reads proves nothing either way: the cable first.
        if (!LoopBackIntact()) return kCableLost;
        if (found.empty()) return success;
        if (!answers || attempt == kClosingWriteTries) {
            CurrentLinkReport().closing_difference = found;
            if (answers) chip.ChipErase();
            return kWriteError;
        }
        write_again();
    }
}

// The AVRs' closing writes confirmed: the driver's fuse and lock bytes (kept by the sequence,
// written by it before) read back through the chip's own reads.
template <typename Chip>
ProgrammingResult ConfirmAvrClosingWrites(Chip& chip, ProgrammingResult success) {
    return ConfirmClosingWrites(
        chip, success, [&] { return chip.EnterProgramming() == TAtmelChip::kAvrEcho; },
        [&] { chip.WriteClosingBytes(); },
        [&] {
            return DescribeDifferences(chip.SPI.Batched([&] { return chip.ReadClosingBytes(); }));
        });
}

// The closing writes of the chips with a fuse, a fuse-high and a lock byte (ATmega8, ATtiny26):
// the values kept in the driver, written in that order, and confirmed.
template <typename Chip>
ProgrammingResult WriteAndConfirmClosingBytes(Chip& chip, std::uint8_t fuse, std::uint8_t fuse_high,
                                              std::uint8_t lock, ProgrammingResult success) {
    ReachStage(SequenceStage::Verified);
    chip.FuseBits = fuse;
    chip.FuseHighBits = fuse_high;
    chip.LockBits = lock;
    chip.WriteClosingBytes();
    return ConfirmAvrClosingWrites(chip, success);
}

// A device code that reads wrong right after the echo may be a stray edge, not another chip:
// programming mode is entered anew once and the code read again before it counts. `fits` reads
// the code and says whether it is the model's. 0 when it is; kWrongDeviceCode or kNoAnswer.
template <typename Chip, typename Fits>
ProgrammingResult DeviceCodeChecked(Chip& chip, Fits&& fits) {
    if (fits()) return 0;
    chip.LeaveProgramming();
    if (chip.EnterProgramming() != TAtmelChip::kAvrEcho) return kNoAnswer;
    return fits() ? 0 : kWrongDeviceCode;
}

// DeviceCodeChecked for the sequences that read signature bytes 1 and 2 together.
template <typename Chip>
ProgrammingResult SignatureChecked(Chip& chip, std::uint8_t byte1, std::uint8_t byte2) {
    return DeviceCodeChecked(chip, [&] {
        return chip.SPI.Batched([&] {
            const std::uint8_t signature1 = chip.ReadSignatureByte(1);
            const std::uint8_t signature2 = chip.ReadSignatureByte(2);
            return signature1 == byte1 && signature2 == byte2;
        });
    });
}

// Verification of one program word on the page-mode AVR chips: the low byte, then the high byte,
// both always read, compared with the image's word.
template <typename Chip>
bool ProgramWordMatches(Chip& chip, std::uint16_t word, const std::vector<std::uint8_t>& flash) {
    const unsigned low = chip.ReadFlashByte(0, word);
    const unsigned high = chip.ReadFlashByte(1, word);
    return low == flash[2u * word] && high == flash[2u * word + 1];
}

// Verification of the EEPROM on the AVR chips: true when its first `size` bytes all read back as
// `eeprom` holds them; `step` as FirstDifference's.
template <typename Chip, typename Step>
bool EepromMatches(Chip& chip, const std::vector<std::uint8_t>& eeprom, std::size_t size,
                   Step&& step) {
    return FirstDifference(
               chip, size,
               [&](std::size_t a) {
                   return chip.ReadEepromByte(static_cast<std::uint16_t>(a)) == eeprom[a];
               },
               step) == size;
}

// Verification of the first `words` program words by ProgramWordMatches.
template <typename Chip, typename Step>
bool ProgramWordsMatch(Chip& chip, std::size_t words, const std::vector<std::uint8_t>& flash,
                       Step&& step) {
    return FirstDifference(
               chip, words,
               [&](std::size_t w) {
                   return ProgramWordMatches(chip, static_cast<std::uint16_t>(w), flash);
               },
               step) == words;
}

// Stops with a clear error when a model's image does not have the size its chip is written with,
// before anything is sent.
void RequireImageSize(const std::vector<std::uint8_t>& image, std::size_t size, const char* what);

// The frame every programming sequence runs in: create the chip driver, set up the display, open
// the port on the driver's link, run `sequence(chip)`, and whatever way it ends (a result or an
// exception) leave programming mode, release the driver and put the display back.
//
// A port that cannot be opened (the user has been told why) ends the run with kNoAnswer without
// running the sequence; leaving programming mode still puts the lines back to rest. A chip that
// did not answer, or answered with another code, is first told apart from a cable that has come
// off.
template <typename Chip, typename Sequence>
ProgrammingResult ProgramInFrame(ProgressDisplay& progress, Messages& messages, std::uint16_t port,
                                 int maximum, Sequence&& sequence) {
    auto chip = std::make_unique<Chip>();
    BeginProgrammingDisplay(progress, maximum);
    const auto finish = [&] {
        // The display is put back even when leaving programming mode fails.
        try {
            chip->LeaveProgramming();
        } catch (...) {
            chip.reset();
            EndProgrammingDisplay(progress);
            throw;
        }
        chip.reset();
        EndProgrammingDisplay(progress);
    };
    ProgrammingResult result = kNoAnswer;
    try {
        if (chip->SPI.OpenPort(port, progress, messages) == 0) {
            result = sequence(*chip);
            if ((result == kNoAnswer || result == kWrongDeviceCode) && !LoopBackIntact()) {
                result = kCableLost;
            }
        }
    } catch (...) {
        try {
            finish();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    finish();
    return result;
}

}  // namespace vertanum::hardware
