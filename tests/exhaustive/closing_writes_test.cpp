// The verdict of a whole run is the chip's own word, whatever happens on the cable near its end:
// for every model, a stray SCK edge at every byte of the last 64 (and right after the first
// echo, where the chip is entered anew and the run succeeds) ends in success with the right
// images, fuses and lock, or in a failure; a cable pulled
// at every byte of the last 64 and at 20 points spread over the run is told as the cable's, and
// once a read could have shown it, no erase, fuse or lock write is sent.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/programming/programming_test_support.hpp"
#include "devices/chip_of_model.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi_trace.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

constexpr std::uint64_t kLastBytes = 64;
constexpr std::uint64_t kSpreadPulls = 20;
// Programming Enable and its echo are the run's first three bytes.
constexpr std::uint64_t kAfterTheEcho = 3;

struct Outcome {
    std::int32_t result = 0;
    std::vector<std::string> messages;
    std::uint64_t bytes = 0;
    // Every byte on the line in order: what was sent, and whether it was a read.
    std::vector<std::uint8_t> line;
    std::vector<bool> read;
    std::vector<std::uint8_t> flash;
    std::vector<std::uint8_t> eeprom;
    std::uint8_t fuse = 0xFF;
    std::uint8_t fuse_high = 0xFF;
    std::uint8_t lock = 0xFF;
};

Outcome Program(int position, CableOptions cable) {
    vertanum::testing::Models models;
    TDevices& model = models.New(position);
    const auto chip_type = ChipOfModel(model);
    SimulationSession session(*chip_type, {}, cable);
    SpiTrace trace;
    RecordingDisplay display;
    RecordingMessages messages;
    RecordingFrontEnd front_end;
    Outcome run;
    {
        ScopedSpiTrace tracing(trace);
        run.result = ProgrammingRun(model, display, 1, messages, front_end);
    }
    run.messages = messages.Texts();
    run.bytes = session.Cable().BytesClocked();
    for (const SpiEvent& e : trace.Events()) {
        if (e.kind == SpiEvent::Kind::Sent || e.kind == SpiEvent::Kind::Received) {
            run.line.push_back(static_cast<std::uint8_t>(e.value));
            run.read.push_back(e.kind == SpiEvent::Kind::Received);
        }
    }
    const SimulatedChip& chip = session.Chip();
    run.flash = chip.Flash();
    run.eeprom = chip.Eeprom();
    run.fuse = chip.FuseBits();
    run.fuse_high = chip.FuseHighBits();
    run.lock = chip.LockBits();
    return run;
}

// The erase, fuse and lock writes of both instruction sets begin with AC; so does Programming
// Enable (AC 53), which writes nothing. Instructions are four bytes on the AVRs, three on the
// AT89S53, one after another from the first byte of the run.
std::vector<std::string> WritesAfterFirstRead(const Outcome& run, std::uint64_t from,
                                              std::size_t size) {
    std::optional<std::size_t> first_read;
    for (std::size_t i = from; i < run.read.size(); ++i) {
        if (run.read[i]) {
            first_read = i;
            break;
        }
    }
    std::vector<std::string> writes;
    if (!first_read) return writes;
    for (std::size_t start = (*first_read / size + 1) * size; start + 1 < run.line.size();
         start += size) {
        if (run.line[start] == 0xAC && run.line[start + 1] != 0x53) {
            writes.push_back("AC " + std::to_string(run.line[start + 1]) + " at byte " +
                             std::to_string(start));
        }
    }
    return writes;
}

class EveryModelsClosingWrites : public ::testing::TestWithParam<int> {};

TEST_P(EveryModelsClosingWrites, EndInTheChipsWordOrTheCablesFailure) {
    const int position = GetParam();
    const FamilyFacts& facts = FactsOfPosition(position);
    vertanum::testing::Models models;
    const TDevices& model = models.New(position);
    SCOPED_TRACE(model.Name);
    const std::size_t instruction = facts.chip == ChipType::AT89S53 ? 3 : 4;

    const Outcome clean = Program(position, {});
    ASSERT_EQ(clean.result, 1);
    ASSERT_GT(clean.bytes, kLastBytes);

    std::set<std::uint64_t> glitches = {kAfterTheEcho};
    std::set<std::uint64_t> pulls;
    for (std::uint64_t n = clean.bytes - kLastBytes; n < clean.bytes; ++n) {
        glitches.insert(n);
        pulls.insert(n);
    }
    for (std::uint64_t k = 1; k <= kSpreadPulls; ++k) {
        pulls.insert(clean.bytes * k / (kSpreadPulls + 1));
    }

    int successes = 0;
    for (const std::uint64_t n : glitches) {
        SCOPED_TRACE("stray edge after byte " + std::to_string(n));
        CableOptions cable;
        cable.glitch_after_bytes = n;
        const Outcome run = Program(position, cable);
        ASSERT_EQ(run.messages.size(), 1u);
        // Right after the echo the chip is entered anew before its code counts.
        if (n == kAfterTheEcho) {
            EXPECT_EQ(run.messages[0], kSuccessMessage);
        }
        if (run.result != 1) {
            EXPECT_NE(run.messages[0], kSuccessMessage);
            EXPECT_NE(run.messages[0].find("Программирование прервано."), std::string::npos);
            continue;
        }
        ++successes;
        EXPECT_TRUE(run.flash == model.FirmwareImage) << "program memory differs";
        if (!model.EepromImage.empty()) {
            EXPECT_TRUE(run.eeprom == model.EepromImage);
        }
        if (facts.fuse >= 0) {
            EXPECT_EQ(run.fuse, facts.fuse);
        }
        if (facts.fuse_high >= 0) {
            EXPECT_EQ(run.fuse_high, facts.fuse_high);
        }
        EXPECT_EQ(run.lock, facts.lock);
    }
    // A stray edge is mended by entering programming mode anew, not only ever turned away.
    EXPECT_GT(successes, 0);

    for (const std::uint64_t n : pulls) {
        SCOPED_TRACE("cable pulled after byte " + std::to_string(n));
        CableOptions cable;
        cable.pulled_after_bytes = n;
        const Outcome run = Program(position, cable);
        EXPECT_EQ(run.result, -1);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].rfind(kCheckCableMessage, 0), 0u) << run.messages[0];
        EXPECT_EQ(WritesAfterFirstRead(run, n, instruction), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(AllRegisteredModels, EveryModelsClosingWrites, ::testing::Range(0, 23),
                         [](const ::testing::TestParamInfo<int>& param) {
                             vertanum::testing::Models models;
                             return models.At(param.param).ClassName();
                         });

}  // namespace
