#pragma once

#include "framework/editor/map_devices.hpp"

namespace vertanum {

// The parameter editor of the Фрастовен-ПТ console, the fire-extinguishing variant of
// Фрастовен-А for "Велкар" panels with an МЗАСП module: the address, the subscribers, the
// relays, the buzzer events, two alarm words, the names of the 62 extinguishing directions and
// the main-screen line. No loops or partitions; the texts and the subscriber table lie lower.
class TInsFrastovenPTDevices : public TMapDevices {
  public:
    TInsFrastovenPTDevices() : TMapDevices("FRASTOVENPT", &ParameterMap) {}

    // The map's rows as data.
    static const rowmap::Map& ParameterMap();
};

}  // namespace vertanum
