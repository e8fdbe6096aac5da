// Accuracy of DelayMicroseconds on the real clock: how much longer than asked a delay of 1, 10,
// 100 and 1000 counts lasts. The rate is the one the link uses: the clock calibrated once by
// MeasureCpuMHz (about 1.5 s), times 1.1, so a count asks for 1.1 µs. The time a delay lasts is
// taken from the monotonic clock, so an error of the calibration shows up as well.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "hardware/clock.hpp"
#include "hardware/delays.hpp"

using namespace vertanum::hardware;

namespace {
double CalibratedRate() {
    static const double rate = MeasureCpuMHz();
    return rate;
}
}  // namespace

static void BM_DelayOvershoot(benchmark::State& state) {
    ScopedClock scoped(SystemClock());
    const double rate = CalibratedRate() * 1.1;
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const double asked_us = count * 1.1;
    double over_us = 0;
    double worst_us = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DelayMicroseconds(count, rate);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        over_us += took.count() - asked_us;
        worst_us = std::max(worst_us, took.count() - asked_us);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["overshoot_us"] = over_us / n;
    state.counters["worst_us"] = worst_us;
    state.counters["asked_us"] = asked_us;
}
BENCHMARK(BM_DelayOvershoot)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
