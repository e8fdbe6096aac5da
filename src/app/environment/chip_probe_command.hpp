#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/devices.hpp"
#include "framework/messages.hpp"
#include "framework/progress_display.hpp"

namespace vertanum::app {

// The probe's report as the window words it: the registers named "Fuse-биты" and "Lock-биты"
// (the low and high fuse byte told apart where the chip has two).
std::vector<std::string> ProbeLinesForWindow(std::vector<std::string> lines);

// "Проверить микросхему": the cable check, then the chip of the open model read without being
// written, and what it told in one box (information when it answered, an error otherwise). The
// port is let go at the end.
void ProbeChipOnPort(const TDevices& model, std::uint16_t port, ProgressDisplay& progress,
                     Messages& messages);

}  // namespace vertanum::app
