#pragma once

#include "framework/editor/ins_devices.hpp"

namespace vertanum {

// The parameter editor of the Фрастовен-А console: the panels of its two RS485 lines and its
// upper-level subscriber, the loops of every "Доримен" panel, the two relays, 32 security
// partitions and partition 90, the buzzer events and the texts of its display, all in a block
// of the program image.
class TInsFrastovenADevices : public TInsDevices {
  public:
    static constexpr int kPartitions = 32;
    static constexpr int kPlaces = 8;
    static constexpr int kPartition90Places = 124;

    TInsFrastovenADevices() : TInsDevices("FRASTOVENA") {}

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    void ApplyValue(const std::string& row_name, const std::string& text, std::string& error_text,
                    TDevices& model) override;
};

}  // namespace vertanum
