#pragma once

#include "devices/velkar/velkar_family_editor.hpp"
#include "devices/velkar/velkar_outputs.hpp"

namespace vertanum {

namespace velkar {

// What the panel for an outside system changes in the base panel's map.
struct PanelVariant {
    const char* name;
    // `ModeJob` and `TypeSegment`, and the rules that follow the network mode and loop purposes.
    bool network_mode;
    OutputsVariant outputs;
    const char* sound_caption;
    // The siren duration list runs to this many minutes.
    int siren_minutes;
    // The re-intrusion reaction time: in its own category, 1 to 10 minutes stored as they are;
    // otherwise among the siren rows, 1 to 30 minutes stored added to the siren duration.
    bool reintrusion_guarding;
};

inline constexpr PanelVariant kBasePanel{"Velkar",           true, kPanelOutputs,
                                         "Выход оповещения", 225,  false};
inline constexpr PanelVariant kOutsideSystemPanel{"VelkarIMP", false, kOutsideSystemOutputs,
                                                  "Звук",      255,   true};

// The map of a Velkar panel with its own loops, partitions, outputs and siren.
class TInsVelkarPanelDevices : public TInsVelkarFamilyDevices {
  protected:
    explicit TInsVelkarPanelDevices(const PanelVariant& variant);

    void BuildRows(RowModel& rows, TDevices& model, ProgressDisplay& progress) override;
    static NamePatterns PanelPatterns(const PanelVariant& variant);

  private:
    const PanelVariant& variant_;
};

}  // namespace velkar

// The base Velkar panel: 8 loops, 64 partitions, outputs К1 to К4, a siren, a network; the
// Velkar rules follow its network mode and loop purposes.
class TInsVelkarDevices final : public velkar::TInsVelkarPanelDevices {
  public:
    TInsVelkarDevices() : TInsVelkarPanelDevices(velkar::kBasePanel) {}

  protected:
    const velkar::NamePatterns& Patterns() const override;
};

// The Velkar panel made for an outside system: the base map without the network mode and rules,
// with a longer siren list and its own re-intrusion time.
class TInsVelkarIMPDevices final : public velkar::TInsVelkarPanelDevices {
  public:
    TInsVelkarIMPDevices() : TInsVelkarPanelDevices(velkar::kOutsideSystemPanel) {}

  protected:
    const velkar::NamePatterns& Patterns() const override;
};

}  // namespace vertanum
