#pragma once

#include <span>
#include <string>

#include "devices/velkar/velkar_rows.hpp"

namespace vertanum::velkar {

// The system architecture rows of the Velkar maps: the network address, the network mode of the
// base panel, and the devices present on the second channel.

inline constexpr const char* kAutonomous = "Автономный";
inline constexpr const char* kModeJob = "ModeJob";
inline constexpr const char* kTypeSegment = "TypeSegment";

// The network address: a byte 1 to 31 shows its number, any other byte "Автономный".
extern const Codec kAddressOrAutonomous;
// The network membership bit; leaving the network makes the panel the master of its segment.
// The rules follow it, and the segment role row shows its bits again.
extern const Codec kNetworkMembership;
// The master bit and the role code the firmware reads beside it; the rules follow it.
extern const Codec kSegmentRole;
// Device `number` on channel 2: present is any byte but 0; "1" stores the device's number.
extern const Codec kDevicePresent;

// The category "Настройка архитектуры системы" at the top level, holding `children`.
Node ArchitectureHeading(std::vector<Node> children);

// `Ipaddr`, moving the progress display by `steps`.
Node NetworkAddress(int steps);

// `ModeJob` and `TypeSegment`, one step after each.
Node NetworkMode();
Node SegmentRole();

// Devices "Adr" + n, numbered first to last, each captioned `caption` + (n - number_offset).
struct DeviceGroup {
    int first;
    int last;
    const char* caption;
    int number_offset;
};
// The category "Дополнительные приборы и модули (канал 2)" with the devices of the groups. Steps:
// `row` after each device, `end` after each group.
Node Devices(std::span<const DeviceGroup> groups, Pace pace);

}  // namespace vertanum::velkar
