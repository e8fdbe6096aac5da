#pragma once

#include "framework/editor/map_devices.hpp"

namespace vertanum {

// The parameter editor of the KRV module: the master code, the access codes of the 32
// partitions, the partitions of the 45 users and the console address, all in the EEPROM image.
class TInsKRVDevices : public TMapDevices {
  public:
    static constexpr int kPartitions = 32;
    static constexpr int kUsers = 45;
    static constexpr const char* kCodeMask = "0000;1;#";

    TInsKRVDevices() : TMapDevices("KRV", &ParameterMap) {}

    // The map's rows as data.
    static const rowmap::Map& ParameterMap();
};

}  // namespace vertanum
