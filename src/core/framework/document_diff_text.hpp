#pragma once

#include <optional>
#include <string>

#include "framework/document_diff.hpp"

namespace vertanum {

// "flash" or "EEPROM".
const char* ImageMemoryName(ImageMemory memory);

// "flash 0x1F00–0x1F03 (байт: 4)", or "EEPROM 0x0010 (байт: 1)" for a single byte.
std::string ByteRangeText(const ByteRange& range);

// A key's value in one file as a person reads it: the value in «», or "нет" where it is missing.
std::string KeyValueText(const std::optional<std::string>& value);

// The comparison as a person reads it, the documents named `name_a` and `name_b`: the differing
// rows with both values, then the bytes outside rows, then the keys no model owns; or a line
// saying they are the same. Every value is quoted as a message quotes one, so that no value
// drives a terminal.
std::string DocumentDiffText(const DocumentDiff& diff, const std::string& name_a,
                             const std::string& name_b);

}  // namespace vertanum
