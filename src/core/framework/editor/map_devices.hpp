#pragma once

#include <string>
#include <utility>

#include "framework/editor/ins_devices.hpp"
#include "framework/editor/row_map.hpp"

namespace vertanum {

// A parameter editor that is its map and nothing more: the rows are built from the table and
// every edit is stored through it, with no rules or steps of its own.
class TMapDevices : public TInsDevices {
  public:
    using MapOf = const rowmap::Map& (*)();

    TMapDevices(std::string name, MapOf map) : TInsDevices(std::move(name)), map_(map) {}

    const rowmap::Map* Table() const final { return &map_(); }

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) final {
        map_().Build(rows, model, progress);
    }
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) final {
        map_().Apply(row_name, text, error_text, model);
    }

  private:
    MapOf map_;
};

}  // namespace vertanum
