#include "environment/sck_setting.hpp"

#include <QInputDialog>
#include <QSettings>

#include "environment/port_settings.hpp"

namespace vertanum::app {
namespace {

constexpr double kLongestPhaseUs = 10000.0;

QString SettingsPath() {
    return QString(kSettingsKey).replace('\\', '/') + "/" + kSckSettingValue;
}

}  // namespace

std::optional<double> LoadSckPhase(const QString& settings_file) {
    const QSettings settings(settings_file, QSettings::IniFormat);
    bool ok = false;
    const double value = settings.value(SettingsPath()).toDouble(&ok);
    if (!ok || !(value > 0.0) || value > kLongestPhaseUs) return std::nullopt;
    return value;
}

bool StoreSckPhase(const QString& settings_file, std::optional<double> microseconds) {
    QSettings settings(settings_file, QSettings::IniFormat);
    if (microseconds) {
        settings.setValue(SettingsPath(), *microseconds);
    } else {
        settings.remove(SettingsPath());
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool AskSckPhase(QWidget* parent, const QString& settings_file) {
    bool ok = false;
    const double value = QInputDialog::getDouble(
        parent, "Скорость SCK",
        "Кратчайший полупериод SCK, мкс (0 — автоматически: безопасный для заводской\n"
        "частоты микросхемы, с замедлением при потере связи; число — как задано,\n"
        "без замедления):",
        LoadSckPhase(settings_file).value_or(0.0), 0.0, kLongestPhaseUs, 2, &ok);
    if (!ok) return false;
    return StoreSckPhase(settings_file, value > 0.0 ? std::optional<double>(value) : std::nullopt);
}

}  // namespace vertanum::app
