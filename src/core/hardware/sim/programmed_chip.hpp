#pragma once

#include <memory>

#include "framework/devices.hpp"
#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::hardware {

// The chip a finished run of `model`'s own sequence leaves behind: a new sound chip of `type`,
// programmed by the model on a simulated bench of its own, then taken out of the socket (also
// when the run failed: then as the run left it). The bench binds the port library for its
// while, so this comes before the bench the chip goes to. It runs at the chip's safe SCK phase,
// whatever phase is asked for at the time.
std::unique_ptr<SimulatedChip> ChipLeftByRun(TDevices& model, ChipType type);

}  // namespace vertanum::hardware
