#pragma once

#include "framework/editor/map_devices.hpp"

namespace vertanum {

// The parameter editor of the Фрастовен-А console: the panels of its two RS485 lines and its
// upper-level subscriber, the loops of every "Доримен" panel, the two relays, 32 security
// partitions and partition 90, the buzzer events and the texts of its display, all in a block
// of the program image.
class TInsFrastovenADevices : public TMapDevices {
  public:
    TInsFrastovenADevices() : TMapDevices("FRASTOVENA", &ParameterMap) {}

    // The map's rows as data.
    static const rowmap::Map& ParameterMap();
};

}  // namespace vertanum
