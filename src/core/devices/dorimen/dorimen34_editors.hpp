#pragma once

#include "devices/dorimen/dorimen_rows.hpp"
#include "framework/editor/map_devices.hpp"

namespace vertanum {

// The parameter editor of the Dorimen mod. 3 and 4 (smoke removal): a subset of the general
// panel's rows with fire loops only and outputs always tasked by events. No rules.
class TInsDorimen34Devices : public TMapDevices {
  public:
    TInsDorimen34Devices() : TMapDevices("DORIMEN34", &ParameterMap) {}

    static const dorimen::Map& ParameterMap();
};

// The parameter editor of the Dorimen mod. 5 (technological equipment): loop 1 is a fire loop,
// loop 2 the technological one; output 1 gives the control signal and output 3 drives the
// "automatics off" board, so neither is programmed on events. No rules.
class TInsDorimenTechDevices : public TMapDevices {
  public:
    TInsDorimenTechDevices() : TMapDevices("DORIMENTECH", &ParameterMap) {}

    static const dorimen::Map& ParameterMap();
};

}  // namespace vertanum
