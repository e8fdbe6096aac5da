#pragma once

#include <string>

#include "devices/velkar/velkar_rows.hpp"
#include "framework/editor/ins_devices.hpp"

namespace vertanum::velkar {

// The editors of the Velkar family: each shows and stores the rows of its map. Besides the bytes
// a row's codec stores, an accepted edit does what the row's entry says: a loop's purpose or the
// network mode arms the map's rules, and the special mode of an output stores and locks the
// settings it fixes.
class TInsVelkarFamilyDevices : public TInsDevices {
  public:
    const Map* Table() const final { return &map_; }

  protected:
    TInsVelkarFamilyDevices(std::string name, const Map& map, int rule_set)
        : TInsDevices(std::move(name)), map_(map), rule_set_(rule_set) {}

    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
    int RuleSetAfterBuild() const override { return rule_set_; }

  private:
    const Map& map_;
    int rule_set_;
};

}  // namespace vertanum::velkar
