#include "hardware/ftdi_clock.hpp"

#include <algorithm>
#include <cmath>

namespace vertanum::hardware {

namespace {

// The divisor of the FT232B and later on a clock of `clock` Hz divided by `clock_div`: 14
// whole bits and an eighth in three coded bits; rounded to the nearest eighth. `eighths` is the
// divisor in eighths.
int ClockBits(int rate, long clock, int clock_div, unsigned long& encoded, long& eighths) {
    static constexpr unsigned kFraction[8] = {0, 3, 2, 4, 1, 5, 6, 7};
    if (rate >= clock / clock_div) {
        encoded = 0;
        eighths = 8;
        return static_cast<int>(clock / clock_div);
    }
    if (rate >= clock / (clock_div + clock_div / 2)) {
        encoded = 1;
        eighths = 12;
        return static_cast<int>(clock / (clock_div + clock_div / 2));
    }
    if (rate >= clock / (2 * clock_div)) {
        encoded = 2;
        eighths = 16;
        return static_cast<int>(clock / (2 * clock_div));
    }
    const long divisor = clock * 16 / clock_div / rate;
    long best = (divisor & 1) ? divisor / 2 + 1 : divisor / 2;
    if (best > 0x20000) best = 0x1FFFF;
    long baud = clock * 16 / clock_div / best;
    baud = (baud & 1) ? baud / 2 + 1 : baud / 2;
    encoded = static_cast<unsigned long>((best >> 3) | (kFraction[best & 7] << 14));
    eighths = best;
    return static_cast<int>(baud);
}

// The baud clock of the FT232R (and of the H series at low rates): 48 MHz, 16 to a baud.
constexpr long kFt232rClock = 48000000L;
constexpr int kFt232rClockDiv = 16;

}  // namespace

bool FtdiIsHSeries(FtdiChip chip) {
    return chip == FtdiChip::Ft232h || chip == FtdiChip::Ft2232h || chip == FtdiChip::Ft4232h;
}

bool FtdiLacksSyncBitbang(FtdiChip chip) {
    return chip == FtdiChip::Ft232am || chip == FtdiChip::Ft232bm;
}

const char* FtdiChipName(FtdiChip chip) {
    switch (chip) {
        case FtdiChip::Ft232r:
            return "FT232R";
        case FtdiChip::Ft2232d:
            return "FT2232D";
        case FtdiChip::Ft2232h:
            return "FT2232H";
        case FtdiChip::Ft4232h:
            return "FT4232H";
        case FtdiChip::Ft232h:
            return "FT232H";
        case FtdiChip::Ft232am:
            return "FT232AM";
        case FtdiChip::Ft232bm:
            return "FT232BM";
        case FtdiChip::Other:
            break;
    }
    return "";
}

LibftdiBaudRequest LibftdiBaudrate(FtdiChip chip, int rate, bool bitbang) {
    LibftdiBaudRequest request;
    if (bitbang) rate *= 4;
    if (rate <= 0) return request;
    unsigned long encoded = 0;
    long eighths = 8;
    int baud = 0;
    double clock = 0.0;
    if (FtdiIsHSeries(chip) && rate * 10L > 120000000L / 0x3FFF) {
        baud = ClockBits(rate, 120000000L, 10, encoded, eighths);
        encoded |= 0x20000;  // the H's 120 MHz clock divided by 10
        clock = 120e6 / 10;
    } else {
        baud = ClockBits(rate, kFt232rClock, kFt232rClockDiv, encoded, eighths);
        clock = static_cast<double>(kFt232rClock) / kFt232rClockDiv;
    }
    request.value = static_cast<std::uint16_t>(encoded & 0xFFFF);
    request.index = FtdiIsHSeries(chip)
                        ? static_cast<std::uint16_t>(((encoded >> 8) & 0xFF00) | kFtdiInterfaceA)
                        : static_cast<std::uint16_t>(encoded >> 16);
    // libftdi refuses a rate it cannot come within 5 % of.
    const bool off =
        baud * 2L < rate || (baud < rate ? baud * 21L < rate * 20L : rate * 21L < baud * 20L);
    request.baud = off ? 0 : baud;
    request.exact_baud = off ? 0.0 : clock * 8.0 / static_cast<double>(eighths);
    return request;
}

double BitbangStateUs(int rate) {
    const LibftdiBaudRequest request = LibftdiBaudrate(FtdiChip::Ft232r, rate, true);
    return request.exact_baud > 0.0 ? 1e6 / (16.0 * request.exact_baud) : 0.0;
}

unsigned BitbangStates(double microseconds, double state_us) {
    if (!(state_us > 0.0) || !(microseconds > 0.0)) return 1;
    const double states = std::ceil(microseconds / state_us - 1e-9);
    return static_cast<unsigned>(std::clamp(states, 1.0, 4e9));
}

int BitbangRate(double phase_us) {
    // The phase in as few equal states as the longest allows, each at least the shortest.
    // A phase that is no number is taken as the longest state: too slow, never too fast.
    const double phase = std::isfinite(phase_us) ? std::max(phase_us, 0.0) : kFtdiLongestStateUs;
    const double pieces = std::max(1.0, std::ceil(phase / kFtdiLongestStateUs - 1e-9));
    const double state = std::clamp(phase / pieces, kFtdiShortestStateUs, kFtdiLongestStateUs);
    // A state of `state` µs is 1e6 / (16 × 4 × state) asked; rounded down, and lower still
    // where libftdi's rounding of the divisor to its nearest eighth would make it shorter.
    auto rate = static_cast<int>(std::floor(15625.0 / state));
    while (rate > 1 && BitbangStateUs(rate) < state - 1e-9) --rate;
    return rate;
}

unsigned BitbangStatesPerPhase(double phase_us) {
    return BitbangStates(phase_us, BitbangStateUs(BitbangRate(phase_us)));
}

unsigned MpsseDivisor(double phase_us, double master_mhz) {
    const double clocks = std::ceil(phase_us * master_mhz - 1e-9);
    return static_cast<unsigned>(std::clamp(clocks, 1.0, 65536.0)) - 1;
}

}  // namespace vertanum::hardware
