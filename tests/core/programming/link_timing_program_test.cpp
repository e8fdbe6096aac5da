// Every sequence programs a chip on its slowest clock through the parallel cable, fast or slow,
// without one SCK phase too short for it, and a chip knocked out of step is found again; a chip
// slower still is met at a lower speed, through the USB cables too.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/programming/programming_test_support.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/simulated_ftdi.hpp"
#include "support/model_fixture.hpp"

using namespace vertanum;
using namespace vertanum::hardware;
using namespace vertanum::programming_test;

namespace {

// The slowest clock each chip may meet with nothing known of it: an AVR's 1 MHz (the internal
// oscillator of a new chip), the lowest clock the AT89S53's datasheet names.
ChipFaults SlowestClockEnforced(ChipType chip) {
    ChipFaults faults;
    faults.clock_hz = chip == ChipType::AT89S53 ? 3e6 : 1e6;
    faults.enforce_timing = true;
    return faults;
}

template <typename Session>
void ExpectCleanRun(const FamilyFacts& f, Session& session, const std::string& what,
                    bool stray_edge = false) {
    vertanum::testing::Models models;
    TDevices& model = models.New(f.position);
    // The maker's image: a real port asks before it writes the stand-in.
    if (!PortIsSimulated()) model.FirmwareOrigin = resources::ResourceOrigin::UserFolder;
    RecordingDisplay display;
    RecordingMessages messages;
    RecordingFrontEnd front_end;
    EXPECT_EQ(ProgrammingRun(model, display, 1, messages, front_end), 1) << what;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kSuccessMessage}) << what;
    // The stray pulse itself is the one short phase the chip may have seen.
    EXPECT_LE(session.Chip().Timing().violations, stray_edge ? 2u : 0u)
        << what << ": shortest " << session.Chip().Timing().shortest_phase_us << " µs";
    EXPECT_TRUE(session.Chip().Flash() == model.FirmwareImage) << what;
}

}  // namespace

TEST(LinkTiming, EverySequenceMeetsTheSlowestClockWhateverThePinsCost) {
    for (const FamilyFacts& f : Families()) {
        for (double pin_ns : {0.0, 30.0, 1000.0, 2000.0}) {
            CableOptions cable;
            cable.pin_access_ns = pin_ns;
            SimulationSession session(f.chip, SlowestClockEnforced(f.chip), cable);
            ExpectCleanRun(f, session,
                           std::string(f.name) + ", pin " + std::to_string(pin_ns) + " ns");
        }
    }
}

// A stray SCK edge during the first Programming Enable puts the chip a bit out of step; a RESET
// pulse and a new Programming Enable find it again, and the run goes on as usual.
TEST(LinkTiming, AStrayEdgeBeforeProgrammingIsRecoveredByAResetPulse) {
    for (const FamilyFacts& f : Families()) {
        if (f.chip == ChipType::AT89S53) continue;  // no echo to lose on this chip
        CableOptions cable;
        cable.glitch_after_bytes = 1;
        SimulationSession session(f.chip, SlowestClockEnforced(f.chip), cable);
        ExpectCleanRun(f, session, std::string(f.name) + ", stray edge", true);
    }
}

// A chip on a clock too slow for the safe phase answers once the link has slowed down, through
// the parallel cable and either USB cable; the run says at what speed. The FT232R's state is
// programmed anew for the longer phase (6 µs: 2604 asked, divisor 288).
TEST(LinkTiming, AChipTooSlowForTheSafePhaseIsMetAtALowerSpeed) {
    const FamilyFacts& qirel = Families()[2];
    ASSERT_EQ(qirel.family, Family::Qirel);
    ChipFaults faults;
    faults.clock_hz = 400e3;  // phases above 5 µs: the link meets it at 6 µs
    faults.enforce_timing = true;
    const auto expect_met_at_6_us = [&](const SimulatedChip& chip) {
        vertanum::testing::Models models;
        TDevices& model = models.New(qirel.position);
        model.FirmwareOrigin = resources::ResourceOrigin::UserFolder;  // no stand-in question
        RecordingDisplay display;
        RecordingMessages messages;
        RecordingFrontEnd front_end;
        EXPECT_EQ(ProgrammingRun(model, display, 1, messages, front_end), 1);
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{std::string(kSuccessMessage) +
                                           "\rСвязь с микросхемой на пониженной скорости: "
                                           "полупериод SCK 6 мкс (до 83 кГц)."});
        EXPECT_TRUE(chip.Flash() == model.FirmwareImage);
    };
    {
        SCOPED_TRACE("parallel");
        SimulationSession session(qirel.chip, faults);
        expect_met_at_6_us(session.Chip());
    }
    {
        SCOPED_TRACE("FT232R");
        FtdiSimulationSession session(qirel.chip, faults);
        expect_met_at_6_us(session.Chip());
        const std::vector<FtdiRequest>& requests = session.Library().Requests();
        EXPECT_NE(std::find(requests.begin(), requests.end(), FtdiRequest{kSioSetBaudrate, 288, 0}),
                  requests.end());
    }
    {
        SCOPED_TRACE("FT232H");
        FtdiSimulationSession session(qirel.chip, faults, {}, CableDefinition::MpsseWiring(),
                                      SimulatedFtdiLibrary::Ft232h(), FtdiChip::Ft232h);
        expect_met_at_6_us(session.Chip());
    }
}
