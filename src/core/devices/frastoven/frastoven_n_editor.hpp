#pragma once

#include "framework/editor/ins_devices.hpp"
#include "framework/editor/row_map.hpp"

namespace vertanum {

// The parameter editor of the Фрастовен-Н console: its address, the number of leading "Велкар"
// panels, and for each of its outputs K1 and K2 the event classes that switch it and four times
// per class, in the last 28 bytes of the program image. No texts.
class TInsFrastovenNDevices : public TInsDevices {
  public:
    TInsFrastovenNDevices() : TInsDevices("FRASTOVENN") {}

    // The map's rows as data.
    static const rowmap::Map& ParameterMap();

    const rowmap::Map* Table() const override { return &ParameterMap(); }

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
};

}  // namespace vertanum
