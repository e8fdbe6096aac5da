// Losing sync with a chip and coming back: RESET pulses, then half the speed, a few times; what
// came back to a failed entry says why.
#include <gtest/gtest.h>

#include "hardware/chips/atmega8.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/spi.hpp"
#include "hardware/spi_trace.hpp"
#include "hardware_test_support.hpp"

using namespace vertanum::hardware;
using test_support::RecordingPort;

namespace {

// An AVR in programming reset on a slow clock: an SCK level shorter than `needed_us` is missed,
// so the instruction slips and the answer to Programming Enable comes back shifted. A positive
// RESET pulse starts its serial interface afresh.
class SlowChipPort : public RecordingPort {
  public:
    explicit SlowChipPort(double needed_us) : needed_us_(needed_us) {}
    void SetPin(std::uint8_t pin, bool level) override {
        RecordingPort::SetPin(pin, level);
        const std::uint64_t now = vertanum::hardware::CurrentClock().Ticks();
        if (pin == kPinReset) {
            if (level) Restart();
            return;
        }
        if (pin != kPinSck || level == sck_) return;
        if (static_cast<double>(now - last_edge_) / 1000.0 < needed_us_) slipped_ = true;
        last_edge_ = now;
        sck_ = level;
        if (!level) {
            out_ = loaded_ ? next_ : static_cast<std::uint8_t>(out_ << 1);
            loaded_ = false;
            return;
        }
        in_ = static_cast<std::uint8_t>((in_ << 1) | (levels[kPinMosi] ? 1u : 0u));
        if (++bits_ % 8 != 0) return;
        if (bits_ == 16) {
            const bool enable = first_ == 0xAC && in_ == 0x53;
            next_ = enable && !slipped_ ? 0x53 : (enable ? 0xA6 : 0xFF);
            loaded_ = true;
        }
        first_ = in_;
    }
    bool GetPin(std::uint8_t pin) override {
        if (pin == kPinMiso) return (out_ & 0x80) != 0;
        // The cable is plugged in: its loop-back follows.
        if (pin == kPinLoopSense1) return levels[kPinLoopDrive1];
        if (pin == kPinLoopSense2) return levels[kPinLoopDrive2];
        return RecordingPort::GetPin(pin);
    }

  private:
    void Restart() {
        bits_ = 0;
        slipped_ = false;
        loaded_ = false;
        out_ = 0xFF;
    }
    double needed_us_;
    bool sck_ = false;
    bool slipped_ = false;
    std::uint64_t last_edge_ = 0;
    int bits_ = 0;
    std::uint8_t in_ = 0;
    std::uint8_t first_ = 0;
    std::uint8_t out_ = 0xFF;
    std::uint8_t next_ = 0xFF;
    bool loaded_ = false;
};

struct Outcome {
    std::uint8_t echo;
    double phase_us;
    int enables;
    std::vector<std::uint8_t> failed_answers;
};

Outcome EnterOnASlowChip(double needed_us, std::optional<double> requested) {
    vertanum::hardware::VirtualClock clock;
    ScopedClock scoped_clock(clock);
    ScopedPortLibrary binding(std::make_unique<SlowChipPort>(needed_us));
    OpenTVicPort();
    const ScopedSckPhase phase(requested);
    ResetLinkReport();
    SpiTrace trace;
    ScopedSpiTrace tracing(trace);
    TATMEGA8 chip;
    const std::uint8_t echo = chip.EnterProgramming();
    int enables = 0;
    const auto sent = trace.SentBytes();
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        if (sent[i] == 0xAC && sent[i + 1] == 0x53) ++enables;
    }
    EXPECT_DOUBLE_EQ(CurrentLinkReport().phase_us, chip.SPI.Phase());
    return {echo, chip.SPI.Phase(), enables, CurrentLinkReport().failed_answers};
}

}  // namespace

TEST(LinkSync, AChipOutOfStepIsResetThenMetAtHalfTheSpeedAFewTimes) {
    struct Case {
        const char* name;
        double needed_us;
        std::optional<double> requested;
        std::uint8_t echo;
        double phase_us;
        int enables;
        bool slowed;
    } cases[] = {
        {"in step at once", 2.0, std::nullopt, 0x53, 3.0, 1, false},
        {"twice slower", 5.0, std::nullopt, 0x53, 6.0, 3, true},
        {"four times slower", 10.0, std::nullopt, 0x53, 12.0, 5, true},
        {"slower than the slowest", 30.0, std::nullopt, 0xA6, 24.0, 8, true},
        {"requested: no slowing", 5.0, 3.0, 0xA6, 3.0, 2, false},
        {"requested below the safe phase", 0.5, 1.0, 0x53, 1.0, 1, false},
    };
    for (const auto& c : cases) {
        const Outcome got = EnterOnASlowChip(c.needed_us, c.requested);
        EXPECT_EQ(got.echo, c.echo) << c.name;
        EXPECT_DOUBLE_EQ(got.phase_us, c.phase_us) << c.name;
        EXPECT_EQ(got.enables, c.enables) << c.name;
        EXPECT_EQ(got.failed_answers.empty(), c.echo == 0x53) << c.name;
        if (c.echo != 0x53) {
            EXPECT_EQ(got.failed_answers.size(), static_cast<std::size_t>(c.enables)) << c.name;
        }
    }
}

TEST(LinkSync, WhatCameBackSaysWhyTheChipDoesNotAnswer) {
    struct Case {
        std::vector<std::uint8_t> answers;
        std::string cause;
    } cases[] = {
        {{}, ""},
        {{0xFF, 0xFF, 0xFF}, kCauseAllOnes},
        {{0x00, 0x00}, kCauseAllZeros},
        {{0xA6, 0x29}, kCauseOutOfStep},
        {{0xFF, 0x00}, kCauseOutOfStep},
    };
    for (const auto& c : cases) EXPECT_EQ(NoAnswerCause(c.answers), c.cause);
    EXPECT_NE(std::string(kCauseAllZeros).find("нет тактового сигнала"), std::string::npos);
    EXPECT_EQ(DescribeSckPhase(3.0), "полупериод SCK 3 мкс (до 167 кГц)");
}
