#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/velkar/velkar.hpp"
#include "framework/editor/item_lists.hpp"
#include "framework/editor/row_map.hpp"
#include "framework/editor/standard_codecs.hpp"

// The rows of the Velkar maps as data, and the codecs of the family: how the texts of its rows
// and the bytes of its program image correspond where no standard codec says it.
namespace vertanum::velkar {

// Every Velkar map lives in the program image; there is no EEPROM image.
inline constexpr rowmap::MemorySizes kMemory{TVelkar::kFirmwareSize, 0};

using rowmap::Check;
using rowmap::Codec;
using rowmap::Heading;
using rowmap::kChecked;
using rowmap::Map;
using rowmap::Node;
using rowmap::Numbered;
using rowmap::Value;

// How far the progress display moves for a group of rows: on its heading, on each of its rows
// and at its end. Each map paces its groups its own way.
struct Pace {
    int heading = 0;
    int row = 0;
    int end = 0;
};

using rowmap::kBitUnlessFirst;
using rowmap::kByteUnlessFirst;
using rowmap::kItemOrNumberAtByte;
using rowmap::kTrimmedNumber;
// The codecs of one piece (loops, outputs, architecture, sound) are declared beside its table.

using rowmap::ByteAt;
using rowmap::ByteIn;
// The addresses of the program image bytes the value rows of `map` live in, ascending, each once.
std::vector<unsigned> PlacesOf(const Map& map);
using rowmap::TrimmedByteOf;

}  // namespace vertanum::velkar
