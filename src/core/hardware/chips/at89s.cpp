#include "hardware/chips/at89s.hpp"

#include <vector>

#include "hardware/clock.hpp"
#include "hardware/delays.hpp"

namespace vertanum::hardware {

TAT89S::TAT89S() {
    SPI.SetSafePhase(kAt89sSafeSckPhaseUs);
}

TAT89S53::TAT89S53() {
    SPI.SetSCK(false);
    SPI.SetRESET(false);
}

TAT89S53::~TAT89S53() {
    SPI.SetSCK(false);
    SPI.SetRESET(false);
}

std::uint8_t TAT89S53::EnterProgramming() {
    SPI.SetRESET(true);
    Wait(1500);
    SPI.SetRESET(false);
    Wait(1500);
    SPI.SetRESET(true);
    Wait(10000);
    const std::uint8_t answer = Query(0xAC, 0x53);
    Wait(20000);
    return answer;
}

void TAT89S53::LeaveProgramming() {
    SPI.SetRESET(false);
    SPI.SetSCK(false);
    Wait(20000);
}

void TAT89S53::ChipErase() {
    Send(0xAC, 0x04, 0x00);
    Wait(200000);
}

void TAT89S53::WriteLockBits(std::uint8_t value) {
    Send(0xAC, static_cast<std::uint8_t>(value | 0x07), 0x00);
    Wait(5000);
}

std::uint8_t TAT89S53::AddressByte(std::uint16_t addr, std::uint8_t opcode) {
    auto b1 = static_cast<std::uint8_t>(((addr >> 8) << 3) & 0xFF);
    if ((addr & 0x2000) != 0) b1 = static_cast<std::uint8_t>(b1 | 0x04);
    return static_cast<std::uint8_t>(b1 | opcode);
}

std::uint8_t TAT89S53::ReadFlashByte(std::uint16_t addr) {
    return Query(AddressByte(addr, 0x01), static_cast<std::uint8_t>(addr & 0xFF));
}

namespace {

// The write has ended once a read of its byte shows bit 7 as written.
bool WriteEnded(std::uint8_t read, std::uint8_t data) {
    return ((read ^ data) & 0x80u) == 0;
}

}  // namespace

void TAT89S53::SendWrite(std::uint16_t addr, std::uint8_t data) {
    Send(AddressByte(addr, 0x02), static_cast<std::uint8_t>(addr & 0xFF), data);
}

bool TAT89S53::PollUntilWritten(std::uint16_t addr, std::uint8_t data, std::uint64_t start) {
    Clock& clock = CurrentClock();
    const auto bound =
        start + static_cast<std::uint64_t>(kWriteBoundUs * clock.TicksPerMicrosecond());
    // The count stops a cable whose clock does not move with its reads.
    for (int polls = 0; polls < kMaxPolls; ++polls) {
        if (WriteEnded(ReadFlashByte(addr), data)) return true;
        if (clock.Ticks() >= bound) return false;
    }
    return false;
}

bool TAT89S53::WriteFlashByte(std::uint16_t addr, std::uint8_t data) {
    SendWrite(addr, data);
    const std::uint64_t start = CurrentClock().Ticks();
    Wait(kFirstPollCount);
    return PollUntilWritten(addr, data, start);
}

void TAT89S53::WriteFlashBytes(std::uint16_t first, const std::uint8_t* data, std::size_t count) {
    const auto address = [&](std::size_t i) { return static_cast<std::uint16_t>(first + i); };
    if (SPI.ReadsAnswerAtOnce()) {
        for (std::size_t i = 0; i < count; ++i) WriteFlashByte(address(i), data[i]);
        return;
    }
    const std::vector<std::uint8_t> polled = SPI.Batched([&] {
        std::vector<std::uint8_t> answers;
        answers.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            SendWrite(address(i), data[i]);
            Wait(kFirstPollCount);
            answers.push_back(ReadFlashByte(address(i)));
        }
        return answers;
    });
    bool settled = false;
    bool after_missed = false;
    for (std::size_t i = 0; i < count; ++i) {
        // The byte after a slow one came while the chip was busy and was lost, whatever its own
        // poll read (a busy chip answers only bit 7 for sure).
        const bool missed = !WriteEnded(polled[i], data[i]);
        if (missed || after_missed) {
            if (!settled) {
                PollUntilWritten(address(count - 1), data[count - 1], CurrentClock().Ticks());
                settled = true;
            }
            WriteFlashByte(address(i), data[i]);
        }
        after_missed = missed;
    }
}

}  // namespace vertanum::hardware
