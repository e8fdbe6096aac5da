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

// Sleeps on the current clock (a virtual clock just moves on).
void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace vertanum::hardware
