#pragma once

#include <cstdint>

namespace vertanum::hardware {

// The tick count of the current clock (the time-stamp counter on x86).
std::uint64_t ReadTimeStampCounter();

// Ticks per microsecond of the current clock: at once where its rate is known (the monotonic
// clock), measured once per program start for the time-stamp counter (25 ms the first time).
double MeasureCpuMHz();

// Waits until the counter has advanced by count × ticks_per_microsecond ticks (rounded),
// sleeping through all but the last 2 ms of a long wait; a count of 0 returns after one reading.
void DelayMicroseconds(std::uint32_t count, double ticks_per_microsecond);

// A delay count waits about 1.1 µs: the links run their delays at a tenth above the clock's rate.
inline constexpr double kMicrosecondsPerCount = 1.1;
// The smallest count that waits at least `microseconds`.
constexpr std::uint32_t CountFor(double microseconds) {
    const double counts = microseconds / kMicrosecondsPerCount;
    const auto whole = static_cast<std::uint32_t>(counts);
    return whole < counts ? whole + 1 : whole;
}

// Sleeps on the current clock (a virtual clock just moves on).
void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace vertanum::hardware
