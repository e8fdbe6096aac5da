#pragma once

#include "devices/dorimen/dorimen_rows.hpp"
#include "framework/editor/ins_devices.hpp"

namespace vertanum {

// The parameter editor of the general Dorimen panel: its address, its two loops (with the choice
// of Apollo detectors), its four executive outputs, the siren, the lock, the reader and two
// operating modes. Its rules switch off what the loop types and the use of outputs 1 and 2 leave
// without meaning.
class TInsDorimenDevices : public TInsDevices {
  public:
    TInsDorimenDevices() : TInsDevices("DORIMEN") {}

    // The map's rows as data.
    static const dorimen::Map& ParameterMap();

    const rowmap::Map* Table() const override { return &ParameterMap(); }

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
    int RuleSetAfterBuild() const override;
};

}  // namespace vertanum
