#pragma once

#include <span>
#include <string>

#include "devices/velkar/velkar_family_editor.hpp"
#include "devices/velkar/velkar_rows.hpp"

namespace vertanum::velkar {

// The system architecture rows of the Velkar maps: the network address, the network mode of the
// base panel, and the devices present on the second channel.

inline constexpr const char* kAutonomous = "Автономный";

// Upper case of a UTF-8 text, Cyrillic letters included ("автономный" gives "АВТОНОМНЫЙ");
// other characters and malformed bytes are kept as they are.
std::string UpperCase(const std::string& text);

// The category "Настройка архитектуры системы" at the top level.
Row& AddArchitectureHeading(RowModel& rows);

// `Ipaddr`: a byte 1 to 31 shows its number, any other byte "Автономный".
Row& AddNetworkAddress(RowModel& rows, Row* parent, const Image& image);
NamePatterns NetworkAddressPatterns();

// `ModeJob` and `TypeSegment`; their edits arm the map's rules. One step after each.
void AddNetworkMode(RowModel& rows, Row& parent, const Image& image, const Steps& step);
NamePatterns NetworkModePatterns();

// Devices "Adr" + n, numbered first to last, each captioned `caption` + (n - number_offset).
struct DeviceGroup {
    int first;
    int last;
    const char* caption;
    int number_offset;
};
// The category "Дополнительные приборы и модули (канал 2)" with the devices of the groups.
void AddDevices(RowModel& rows, Row& parent, const Image& image,
                std::span<const DeviceGroup> groups, const Steps& step, Pace pace);
// "Adr" + n for the devices 1 to `count`.
NamePatterns DevicePatterns(int count);

}  // namespace vertanum::velkar
