#pragma once

#include "devices/dorimen/dorimen_rows.hpp"
#include "framework/editor/ins_devices.hpp"

namespace vertanum {

// The parameter editor of the Dorimen mod. 3 and 4 (smoke removal): a subset of the general
// panel's rows with fire loops only and outputs always tasked by events. No rules.
class TInsDorimen34Devices : public TInsDevices {
  public:
    TInsDorimen34Devices() : TInsDevices("DORIMEN34") {}

    static const dorimen::Map& ParameterMap();

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
};

// The parameter editor of the Dorimen mod. 5 (technological equipment): loop 1 is a fire loop,
// loop 2 the technological one; output 1 gives the control signal and output 3 drives the
// "automatics off" board, so neither is programmed on events. No rules.
class TInsDorimenTechDevices : public TInsDevices {
  public:
    TInsDorimenTechDevices() : TInsDevices("DORIMENTECH") {}

    static const dorimen::Map& ParameterMap();

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
};

}  // namespace vertanum
