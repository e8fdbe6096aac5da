#pragma once

#include "devices/velkar/velkar_family_editor.hpp"

namespace vertanum {

namespace velkar {

// The mods 8A, 8Б, 8C and 9: the loop logic is in their firmware, so only the four outputs, the
// network address and the 31 devices of channel 2 are set. The four maps differ only in the
// caption of the device rows.
class TInsVelkarModDevices : public TInsVelkarFamilyDevices {
  protected:
    TInsVelkarModDevices(std::string name, const char* device_caption)
        : TInsVelkarFamilyDevices(std::move(name), 0), device_caption_(device_caption) {}

    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    const NamePatterns& Patterns() const override;

  private:
    const char* device_caption_;
};

}  // namespace velkar

class TInsVelkar8ADevices final : public velkar::TInsVelkarModDevices {
  public:
    TInsVelkar8ADevices() : TInsVelkarModDevices("Velkar8A", "Доримен №") {}
};

class TInsVelkar8BDevices final : public velkar::TInsVelkarModDevices {
  public:
    TInsVelkar8BDevices() : TInsVelkarModDevices("Velkar8B", "Доримен №") {}
};

class TInsVelkar8CDevices final : public velkar::TInsVelkarModDevices {
  public:
    TInsVelkar8CDevices() : TInsVelkarModDevices("Velkar8C", "Доримен №") {}
};

class TInsVelkar9Devices final : public velkar::TInsVelkarModDevices {
  public:
    TInsVelkar9Devices() : TInsVelkarModDevices("Velkar9", "Велкар №") {}
};

// The valve control unit БУИК "Велкар" set 12: network address, the switching times of its four
// valves, and the initial states and times of its four outputs.
class TInsZOZVelkarDevices final : public velkar::TInsVelkarFamilyDevices {
  public:
    TInsZOZVelkarDevices() : TInsVelkarFamilyDevices("ZOZVelkar", 0) {}

  protected:
    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    const velkar::NamePatterns& Patterns() const override;
};

}  // namespace vertanum
