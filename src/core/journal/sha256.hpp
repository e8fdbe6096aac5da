#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vertanum::journal {

// SHA-256 (FIPS 180-4): what identifies an image written into a device without keeping a byte
// of it.
std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace vertanum::journal
