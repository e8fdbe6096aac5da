#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::hardware {

// What a simulated chip holds after a run, one item a line for a person and a script alike:
// "состояние: сигнатура 1E 92 03", "состояние: fuse C2", "состояние: fuse high D9",
// "состояние: lock F9", "состояние: память программ совпадает" (or "отличается с 0x0123"),
// "состояние: EEPROM совпадает". Each line only where the chip has the item; the memories are
// compared with the images the run meant to write.
std::vector<std::string> ChipStateLines(const SimulatedChip& chip,
                                        const std::vector<std::uint8_t>& flash_image,
                                        const std::vector<std::uint8_t>& eeprom_image);

}  // namespace vertanum::hardware
