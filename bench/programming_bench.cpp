// Whole programming sequences on the simulated cable.
//
// With the real clock a sequence cannot be faster than the floor it sets itself: the sum of its
// mandated waits and the bit time of every SPI byte at the safe speed of its chip (16 SCK phases
// of 3 µs on an AVR, 8 µs on the AT89S53). The benchmark reports the wall time against that
// floor; what lies above it is ours (the port layer, the simulated chip, the loops) and should
// stay below 5 % of the floor.
//
// The first run after a program start is the whole ProgrammingRun as the user waits for it, in
// a fresh process: the clock's calibration (25 ms), the cable check's two half-second sleeps,
// the port-free wait (none for lines that read back low) and the sequence. Its goal: at most
// 1.1 × the sequence's floor plus the cable check's second.
//
// With the virtual clock the same run costs only CPU: a whole Velkar run (24 576 single-byte
// instructions) must stay well under a second so that the tests of all 23 models stay fast.
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <string_view>

#include "hardware/chips/atmel_chip.hpp"
#include "hardware/clock.hpp"
#include "hardware/delays.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "hardware/spi_trace.hpp"
#include "loaded_model.hpp"

using namespace vertanum;
using namespace vertanum::hardware;

namespace {

constexpr double kCountMicroseconds = 1.1;  // one count of the calibrated delay
constexpr double kCableCheckMicroseconds = 1.0e6;

double ByteMicroseconds(ChipType chip) {
    return 16 * (chip == ChipType::AT89S53 ? kAt89sSafeSckPhaseUs : kAvrSafeSckPhaseUs);
}

struct Target {
    int position;
    ChipType chip;
};

using Document = bench::LoadedModel;

// The floor of one run, taken from its SPI trace on the virtual clock.
double FloorMicroseconds(const Target& target) {
    Document document(target.position);
    SimulationSession session(target.chip);
    SetPortFreeWaitDone(true);
    SpiTrace trace;
    {
        ScopedSpiTrace scoped(trace);
        SilentProgress progress;
        document.model->ProgramDevice(progress, 1);
    }
    double floor = 0;
    for (const SpiEvent& e : trace.Events()) {
        if (e.kind == SpiEvent::Kind::Wait) floor += e.value * kCountMicroseconds;
        if (e.kind == SpiEvent::Kind::Sent || e.kind == SpiEvent::Kind::Received) {
            floor += ByteMicroseconds(target.chip);
        }
    }
    return floor;
}

// The one clock measurement of a program run, done before anything is timed, as the window's
// status panel does it at start.
void MeasureTheClockOnce() {
    static const double rate = MeasureCpuMHz();
    benchmark::DoNotOptimize(rate);
}

class SilentFrontEnd : public ProgrammingFrontEnd {
  public:
    void FlashMainWindow(FlashFlags) override {}
    void PlayWave(std::span<const std::uint8_t>) override {}
    void ShowElapsedTime(std::string_view) override {}
};

void BM_SequenceOnRealClock(benchmark::State& state, Target target) {
    MeasureTheClockOnce();
    const double floor_us = FloorMicroseconds(target);
    double wall_us = 0;
    for (auto _ : state) {
        Document document(target.position);
        ScopedPortLibrary binding(MakeSimulatedCable(target.chip));
        OpenTVicPort();
        SetPortFreeWaitDone(true);
        SilentProgress progress;
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t result = document.model->ProgramDevice(progress, 1);
        wall_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        if (result < 0) state.SkipWithError("the sequence failed");
    }
    wall_us /= static_cast<double>(state.iterations());
    state.counters["floor_s"] = floor_us / 1e6;
    state.counters["wall_s"] = wall_us / 1e6;
    state.counters["overhead_pct"] = (wall_us - floor_us) / floor_us * 100.0;
}

// The first run after a program start, from the cable check to the success message; the first
// of them pays for the clock's calibration as a fresh process does.
void BM_FirstRunOnRealClock(benchmark::State& state, Target target) {
    const double floor_us = FloorMicroseconds(target);
    double wall_us = 0;
    for (auto _ : state) {
        Document document(target.position);
        ScopedPortLibrary binding(MakeSimulatedCable(target.chip));
        OpenTVicPort();
        SetPortFreeWaitDone(false);
        SilentProgress progress;
        RecordingMessages messages;
        SilentFrontEnd front_end;
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t result =
            ProgrammingRun(*document.model, progress, 1, messages, front_end);
        wall_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        if (result < 0) state.SkipWithError("the run failed");
    }
    wall_us /= static_cast<double>(state.iterations());
    const double goal_us = 1.1 * floor_us + kCableCheckMicroseconds;
    state.counters["floor_s"] = floor_us / 1e6;
    state.counters["goal_s"] = goal_us / 1e6;
    state.counters["wall_s"] = wall_us / 1e6;
    state.counters["of_goal_pct"] = wall_us / goal_us * 100.0;
}

void BM_SequenceOnVirtualClock(benchmark::State& state, Target target) {
    for (auto _ : state) {
        Document document(target.position);
        SimulationSession session(target.chip);
        SetPortFreeWaitDone(true);
        SilentProgress progress;
        if (document.model->ProgramDevice(progress, 1) < 0) state.SkipWithError("failed");
    }
}

const Target kKrv{7, ChipType::AT90LS4433};
const Target kQv710{0, ChipType::ATmega8};
const Target kQirel{21, ChipType::ATtiny26};
const Target kVelkar{8, ChipType::AT89S53};
const Target kDorimen{15, ChipType::ATmega8};
const Target kFrastoven{18, ChipType::ATmega161};

}  // namespace

// The first run of a program start, whole, for a short and a long sequence.
BENCHMARK_CAPTURE(BM_FirstRunOnRealClock, Qirel, kQirel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FirstRunOnRealClock, KRV, kKrv)->Iterations(1)->Unit(benchmark::kSecond);

// Each real-clock run takes as long as the device needs (floors: Qirel 2.8 s, Velkar 44 s).
BENCHMARK_CAPTURE(BM_SequenceOnRealClock, Qirel, kQirel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SequenceOnRealClock, QV710, kQv710)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SequenceOnRealClock, Dorimen, kDorimen)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SequenceOnRealClock, Frastoven, kFrastoven)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SequenceOnRealClock, KRV, kKrv)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SequenceOnRealClock, Velkar, kVelkar)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(BM_SequenceOnVirtualClock, Velkar, kVelkar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SequenceOnVirtualClock, Frastoven, kFrastoven)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SequenceOnVirtualClock, KRV, kKrv)->Unit(benchmark::kMillisecond);
