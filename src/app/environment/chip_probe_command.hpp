#pragma once

#include <cstdint>

#include "framework/devices.hpp"
#include "framework/messages.hpp"
#include "framework/progress_display.hpp"

namespace vertanum::app {

// "Проверить микросхему": the cable check, then the chip of the open model read without being
// written, and what it told in one box (information when it answered, an error otherwise). The
// port is let go at the end.
void ProbeChipOnPort(const TDevices& model, std::uint16_t port, ProgressDisplay& progress,
                     Messages& messages);

}  // namespace vertanum::app
