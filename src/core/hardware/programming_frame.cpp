#include "hardware/programming_frame.hpp"

#include "hardware/delays.hpp"
#include "hardware/port_access.hpp"

namespace vertanum::hardware {

void BeginProgrammingDisplay(ProgressDisplay& progress, int maximum) {
    progress.SetStatus(kProgrammingStatus);
    progress.SetMaximum(maximum);
    progress.SetPosition(0);
    progress.ShowPercentage(true);
}

void BeginVerifyingDisplay(ProgressDisplay& progress) {
    progress.SetStatus(kVerifyingStatus);
    progress.ShowPercentage(true);
}

void EndProgrammingDisplay(ProgressDisplay& progress) {
    progress.SetStatus(kIdleStatus);
    progress.SetMaximum(100);
    progress.SetPosition(0);
    progress.ShowPercentage(false);
}

void AdvanceAndServe(ProgressDisplay& progress) {
    progress.Advance();
    progress.ProcessEvents();
}

namespace {

constexpr std::uint32_t kLoopBackSettleMs = 5;

bool LoopBackFollows(bool level) {
    SetPin(kPinLoopDrive1, level);
    SetPin(kPinLoopDrive2, level);
    SleepMilliseconds(kLoopBackSettleMs);
    return GetPin(kPinLoopSense1) == level && GetPin(kPinLoopSense2) == level;
}

}  // namespace

bool ConfirmedAfterLastWrite(bool chip_answers) {
    // Both levels are driven whatever the first shows, so the lines end high as after the check.
    const bool low = LoopBackFollows(false);
    const bool high = LoopBackFollows(true);
    return chip_answers && low && high;
}

void RequireImageSize(const std::vector<std::uint8_t>& image, std::size_t size, const char* what) {
    if (image.size() != size) {
        throw std::logic_error(std::string(what) + " holds " + std::to_string(image.size()) +
                               " bytes, the chip takes " + std::to_string(size));
    }
}

}  // namespace vertanum::hardware
