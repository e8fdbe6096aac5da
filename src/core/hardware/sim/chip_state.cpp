#include "hardware/sim/chip_state.hpp"

#include <algorithm>
#include <cstdio>

namespace vertanum::hardware {

namespace {

constexpr const char* kPrefix = "состояние: ";

std::string Hex(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// "совпадает", or where the chip first holds something else; a memory shorter than the image
// differs where it ends.
std::string Compared(const std::vector<std::uint8_t>& held,
                     const std::vector<std::uint8_t>& image) {
    const std::size_t common = std::min(held.size(), image.size());
    const auto first =
        std::mismatch(image.begin(), image.begin() + static_cast<long>(common), held.begin());
    auto at = static_cast<std::size_t>(first.first - image.begin());
    if (at == common && held.size() >= image.size()) return "совпадает";
    char text[40];
    std::snprintf(text, sizeof text, "отличается с 0x%04zX", at);
    return text;
}

}  // namespace

std::vector<std::string> ChipStateLines(const SimulatedChip& chip,
                                        const std::vector<std::uint8_t>& flash_image,
                                        const std::vector<std::uint8_t>& eeprom_image) {
    std::vector<std::string> lines;
    if (const auto signature = chip.Signature()) {
        lines.push_back(std::string(kPrefix) + "сигнатура " + Hex((*signature)[0]) + " " +
                        Hex((*signature)[1]) + " " + Hex((*signature)[2]));
    }
    if (chip.HasFuse()) lines.push_back(std::string(kPrefix) + "fuse " + Hex(chip.FuseBits()));
    if (chip.HasFuseHigh()) {
        lines.push_back(std::string(kPrefix) + "fuse high " + Hex(chip.FuseHighBits()));
    }
    lines.push_back(std::string(kPrefix) + "lock " + Hex(chip.LockBits()));
    lines.push_back(std::string(kPrefix) + "память программ " +
                    Compared(chip.Flash(), flash_image));
    if (!chip.Eeprom().empty() && !eeprom_image.empty()) {
        lines.push_back(std::string(kPrefix) + "EEPROM " + Compared(chip.Eeprom(), eeprom_image));
    }
    return lines;
}

}  // namespace vertanum::hardware
