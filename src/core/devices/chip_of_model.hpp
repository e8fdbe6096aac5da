#pragma once

#include <optional>

#include "framework/devices.hpp"
#include "hardware/sim/simulated_chip.hpp"

namespace vertanum {

// The microcontroller a model is programmed into: the chip a simulated cable carries for it.
// None for a class outside the six families.
std::optional<hardware::ChipType> ChipOfModel(const TDevices& model);

}  // namespace vertanum
