#include "startup/window_state.hpp"

#include <QMainWindow>
#include <QSettings>

namespace vertanum::app {
namespace {

constexpr const char* kGeometry = "Window/Geometry";
constexpr const char* kNameColumnWidth = "Window/NameColumnWidth";
constexpr const char* kLastFolder = "Documents/LastFolder";
constexpr const char* kLastModel = "Documents/LastModel";

}  // namespace

WindowState LoadWindowState(const QString& settings_file) {
    const QSettings settings(settings_file, QSettings::IniFormat);
    WindowState state;
    state.geometry = settings.value(kGeometry).toByteArray();
    bool ok = false;
    const int width = settings.value(kNameColumnWidth).toInt(&ok);
    state.name_column_width = ok && width > 0 ? width : 0;
    state.last_folder = settings.value(kLastFolder).toString();
    state.last_model = settings.value(kLastModel).toString();
    return state;
}

bool StoreWindowState(const QString& settings_file, const WindowState& state) {
    QSettings settings(settings_file, QSettings::IniFormat);
    settings.setValue(kGeometry, state.geometry);
    if (state.name_column_width > 0) settings.setValue(kNameColumnWidth, state.name_column_width);
    if (!state.last_folder.isEmpty()) settings.setValue(kLastFolder, state.last_folder);
    if (!state.last_model.isEmpty()) settings.setValue(kLastModel, state.last_model);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool RestoreWindowState(QMainWindow& window, const WindowState& state) {
    // Qt keeps a window restored from another screen layout on a screen that exists now.
    return !state.geometry.isEmpty() && window.restoreGeometry(state.geometry);
}

}  // namespace vertanum::app
