#pragma once

#include <cstdint>

namespace vertanum::hardware {

// The chip behind a product number, as libftdi tells it once the device is open (the FT2232D
// and the FT2232H share one; so do the FT232AM, the FT232BM and the FT232R).
enum class FtdiChip : std::uint8_t {
    Other,
    Ft232r,
    Ft2232d,
    Ft2232h,
    Ft4232h,
    Ft232h,
    Ft232am,
    Ft232bm
};
// The high-speed chips, whose baud clock is 120 MHz.
bool FtdiIsHSeries(FtdiChip chip);
// The FT232AM and FT232BM: no synchronous bit-bang, so no way to clock a bit and sample MISO in
// step with it.
bool FtdiLacksSyncBitbang(FtdiChip chip);
// "FT232AM", "FT232BM", …; empty for Other.
const char* FtdiChipName(FtdiChip chip);

// libftdi's index of the vendor requests once it has chosen an interface (A).
inline constexpr std::uint16_t kFtdiInterfaceA = 1;

// What libftdi 1.5 sends for ftdi_set_baudrate: the divisor's value and index of the vendor
// request, and the rate it reports. In a bit-bang mode libftdi asks for 4 × `rate`.
struct LibftdiBaudRequest {
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    int baud = 0;  // 0: libftdi refuses the rate
    // The rate the chip really runs at, from the divisor itself (libftdi rounds it to whole
    // bauds).
    double exact_baud = 0.0;
};
LibftdiBaudRequest LibftdiBaudrate(FtdiChip chip, int rate, bool bitbang);

// Synchronous bit-bang on the FT232R. The chip takes a new state at 16 × the baud rate its
// divisor makes (FTDI's application note on the bit-bang modes; 62 500 Bd gives 1 µs, as a
// published measurement of the chip shows), and libftdi programs 4 × the rate it is asked for.
// FTDI's errata note that at a divided clock the states' lengths vary, that clock not being in step
// with the USB; their remedy, the full 3 MBd clock with each state repeated, needs many times what
// a full-speed bus carries (about 1.2 MB/s both ways together, and every state goes out as a byte
// and comes back as one). So a phase is made of as few states as it can be: one, as long as the
// phase, up to kFtdiLongestStateUs; never shorter than the phase nor than kFtdiShortestStateUs.
// The fewer the states, the less the bus carries and the fewer the edges a variation can move.
inline constexpr double kFtdiShortestStateUs = 1.0;
inline constexpr double kFtdiLongestStateUs = 256.0;
// The rate to ask libftdi for so that a state lasts at least a phase of `phase_us` divided into
// as few whole states as the longest state allows.
int BitbangRate(double phase_us);
// How long a state lasts at the rate `rate` asked of libftdi.
double BitbangStateUs(int rate);
// The whole states of `state_us` that last at least `microseconds` (at least one).
unsigned BitbangStates(double microseconds, double state_us);
// The states of a phase of `phase_us` at the rate BitbangRate gives it.
unsigned BitbangStatesPerPhase(double phase_us);

// The MPSSE master clock with the divide-by-5 off (H series). The FT2232D's is fixed, the same
// as the H series' with the divide-by-5 on: SCK = 12 MHz / ((1 + divisor) × 2) (FTDI's AN_108,
// libftdi's header). SCK's half period is (1 + divisor) master clocks.
inline constexpr double kFtdiHMasterMHz = 60.0;
inline constexpr double kFtdiDMasterMHz = 12.0;
// The MPSSE divisor whose half period is at least `phase_us` on a master clock of `master_mhz`.
unsigned MpsseDivisor(double phase_us, double master_mhz);

}  // namespace vertanum::hardware
