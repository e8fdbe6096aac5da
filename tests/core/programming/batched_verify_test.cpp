// Verification reads go out in batches whose answers come back together: the run still stops at
// the first item that differs, shows the same progress, and sends nothing but reads that it
// would not have sent reading one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "core/programming/programming_test_support.hpp"
#include "devices/velkar/velkar.hpp"
#include "hardware/chips/at89s.hpp"
#include "hardware/programming_frame.hpp"
#include "hardware/simulated_ftdi.hpp"
#include "hardware/spi_trace.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

enum class Cable { Parallel, Ft232r, Ft232h };

const char* Name(Cable cable) {
    switch (cable) {
        case Cable::Parallel:
            return "parallel";
        case Cable::Ft232r:
            return "FT232R";
        case Cable::Ft232h:
            return "FT232H";
    }
    return "";
}

struct Outcome {
    std::int32_t result = 0;
    std::string rhythm;
    int highest = 0;
    std::vector<std::uint8_t> sent;
    std::string trace;
    std::uint64_t transfers = 0;
    std::uint64_t reads = 0;
    std::uint64_t usb_bytes = 0;
    std::uint8_t lock = 0;
    std::vector<std::string> problems;
};

// The model at `position` programmed over `cable` into its chip with `faults`.
Outcome Program(int position, Cable cable, const ChipFaults& faults,
                const CableOptions& options = {},
                std::optional<std::uint64_t> unplug_after_bytes = {}) {
    vertanum::testing::Models models;
    TDevices& model = models.New(position);
    const FamilyFacts& facts = FactsOfPosition(position);
    Outcome outcome;
    SpiTrace trace;
    RecordingDisplay display;
    std::optional<SimulationSession> parallel;
    std::optional<FtdiSimulationSession> usb;
    if (cable == Cable::Parallel) {
        parallel.emplace(facts.chip, faults, options);
    } else if (cable == Cable::Ft232r) {
        usb.emplace(facts.chip, faults, options);
    } else {
        usb.emplace(facts.chip, faults, options, CableDefinition::MpsseWiring(),
                    SimulatedFtdiLibrary::Ft232h(), FtdiChip::Ft232h);
    }
    if (usb && unplug_after_bytes) usb->Library().UnplugAfterBytes(*unplug_after_bytes);
    {
        ScopedSpiTrace tracing(trace);
        outcome.result = model.ProgramDevice(display, 1);
    }
    outcome.rhythm = display.rhythm;
    outcome.highest = display.highest;
    outcome.sent = trace.SentBytes();
    outcome.trace = trace.Text();
    for (const SpiEvent& e : trace.Events()) {
        outcome.reads += e.kind == SpiEvent::Kind::Received ? 1 : 0;
    }
    if (usb) {
        outcome.transfers = usb->Backend().Transfers();
        outcome.usb_bytes = usb->Library().Written().size();
        outcome.problems = usb->Backend().Problems();
        outcome.lock = usb->Chip().LockBits();
    } else {
        outcome.lock = parallel->Cable().Chip()->LockBits();
    }
    return outcome;
}

// The AT89S53's read of a program byte: the two bytes sent before its answer.
std::vector<std::uint8_t> At89ReadInstruction(std::uint16_t address) {
    return {
        static_cast<std::uint8_t>(((address >> 8) << 3) | ((address & 0x2000) ? 0x04 : 0) | 0x01),
        static_cast<std::uint8_t>(address & 0xFF)};
}

constexpr int kVelkar = 8;
constexpr int kDorimen = 15;

}  // namespace

// A byte that differs in the middle of a batch is found at its own address: the same result and
// progress on every cable, and between the read that differs and the erase that follows only the
// reads of the rest of its batch: nothing is written that reading one by one would not write.
TEST(BatchedVerify, AByteThatDiffersInsideABatchIsFoundAtItsAddress) {
    constexpr std::uint16_t kBad = 300;  // inside the second batch
    static_assert(kBad > kVerifyBatch && kBad < 2 * kVerifyBatch - 1);
    vertanum::testing::Models models;
    const std::uint8_t written = models.New(kVelkar).FirmwareImage[kBad];
    ChipFaults faults;
    faults.stuck_bits.push_back({ChipMemory::Flash, kBad, 0, (written & 1u) == 0});
    // Every write within its typical time: the USB cable sends what the parallel one does.
    faults.slow_write_one_in = 0;
    const Outcome reference = Program(kVelkar, Cable::Parallel, faults);
    ASSERT_EQ(reference.result, kWriteError);
    // The verification stopped at the byte: one step for each byte before it.
    EXPECT_EQ(std::count(reference.rhythm.begin(), reference.rhythm.end(), 'A'),
              TVelkar::kFirmwareSize + kBad);

    const std::vector<std::uint8_t> bad_read = At89ReadInstruction(kBad);
    const auto at = std::find_end(reference.sent.begin(), reference.sent.end(), bad_read.begin(),
                                  bad_read.end());
    ASSERT_NE(at, reference.sent.end());
    std::vector<std::uint8_t> tail(at + 2, reference.sent.end());
    std::vector<std::uint8_t> expected_tail;
    for (std::uint16_t a = kBad + 1; a < 2 * kVerifyBatch; ++a) {
        const auto read = At89ReadInstruction(a);
        expected_tail.insert(expected_tail.end(), read.begin(), read.end());
    }
    const std::vector<std::uint8_t> erase = {0xAC, 0x04, 0x00};
    expected_tail.insert(expected_tail.end(), erase.begin(), erase.end());
    ASSERT_GE(tail.size(), expected_tail.size());
    tail.resize(expected_tail.size());
    EXPECT_TRUE(tail == expected_tail) << "something besides the batch's reads before the erase";

    for (const Cable cable : {Cable::Ft232r, Cable::Ft232h}) {
        SCOPED_TRACE(Name(cable));
        const Outcome outcome = Program(kVelkar, cable, faults);
        EXPECT_EQ(outcome.result, kWriteError);
        EXPECT_EQ(outcome.rhythm, reference.rhythm);
        EXPECT_EQ(outcome.highest, reference.highest);
        EXPECT_EQ(outcome.trace, reference.trace);
    }
}

// The same on the AVR page-mode sequences, whose items are words read as two bytes, and with a
// difference in the first item of a batch.
TEST(BatchedVerify, AWordThatDiffersIsFoundAtItsPlaceOnEveryCable) {
    for (const std::uint32_t bad_byte :
         {2u * 40 + 1, static_cast<std::uint32_t>(2 * kVerifyBatch)}) {
        SCOPED_TRACE(bad_byte);
        vertanum::testing::Models models;
        const std::uint8_t written = models.New(kDorimen).FirmwareImage[bad_byte];
        ChipFaults faults;
        faults.stuck_bits.push_back({ChipMemory::Flash, bad_byte, 3, (written & 8u) == 0});
        const Outcome reference = Program(kDorimen, Cable::Parallel, faults);
        ASSERT_EQ(reference.result, kWriteError);
        for (const Cable cable : {Cable::Ft232r, Cable::Ft232h}) {
            SCOPED_TRACE(Name(cable));
            const Outcome outcome = Program(kDorimen, cable, faults);
            EXPECT_EQ(outcome.result, kWriteError);
            EXPECT_EQ(outcome.rhythm, reference.rhythm);
            EXPECT_EQ(outcome.reads, reference.reads);
            EXPECT_EQ(outcome.trace, reference.trace);
        }
    }
}

// A whole run over USB reads what the parallel cable reads, the trace showing every answer
// where it was read.
TEST(BatchedVerify, TheTraceShowsEachAnswerWhereItWasRead) {
    // Every write within its typical time: the USB cable sends what the parallel one does.
    ChipFaults steady;
    steady.slow_write_one_in = 0;
    for (const int position : {kVelkar, kDorimen}) {
        SCOPED_TRACE(position);
        const Outcome reference = Program(position, Cable::Parallel, steady);
        for (const Cable cable : {Cable::Ft232r, Cable::Ft232h}) {
            SCOPED_TRACE(Name(cable));
            const Outcome outcome = Program(position, cable, steady);
            EXPECT_EQ(outcome.result, reference.result);
            EXPECT_EQ(outcome.trace, reference.trace);
        }
    }
}

// A cable pulled out inside a batch of verification reads: the answers it did not carry read
// high, the run fails as the cable's (its loop-back no longer follows) with its reason kept, the
// progress stops within the verification, and nothing more reaches the chip (its lock bits stay
// unwritten).
TEST(BatchedVerify, ACablePulledInsideABatchFailsTheRunWithoutWritingMore) {
    for (const Cable cable : {Cable::Ft232r, Cable::Ft232h}) {
        SCOPED_TRACE(Name(cable));
        const Outcome whole = Program(kDorimen, cable, {});
        ASSERT_EQ(whole.result, 1);
        ASSERT_EQ(whole.lock, FactsOfPosition(kDorimen).lock);
        // Well inside the program memory's verification, which the fuse and lock bytes follow.
        const std::uint64_t pulled_at = whole.usb_bytes - whole.usb_bytes / 20;
        const Outcome pulled = Program(kDorimen, cable, {}, {}, pulled_at);
        EXPECT_EQ(pulled.result, kCableLost);
        EXPECT_NE(pulled.lock, whole.lock) << "the lock bits were written after the cable came off";
        EXPECT_LE(pulled.usb_bytes, pulled_at);
        ASSERT_EQ(pulled.problems.size(), 1u);
        EXPECT_NE(pulled.problems[0].find("связь прервалась"), std::string::npos)
            << pulled.problems[0];
        EXPECT_LT(pulled.highest, whole.highest);
        EXPECT_EQ(whole.rhythm.rfind(pulled.rhythm, 0), 0u) << "the progress went otherwise";
    }
}
