#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vertanum::app {

// The SCK phase chosen for programming, in microseconds, kept in the settings file beside the
// port; none: each chip's safe phase, slowed down on its own when a chip falls out of step.
std::optional<double> LoadSckPhase(const QString& settings_file);
bool StoreSckPhase(const QString& settings_file, std::optional<double> microseconds);

// "Скорость SCK": asks for the phase (0 for the automatic choice) and keeps it. True when the
// user accepted and it was stored.
bool AskSckPhase(QWidget* parent, const QString& settings_file);

inline constexpr const char* kSckSettingValue = "SckPhaseUs";

}  // namespace vertanum::app
