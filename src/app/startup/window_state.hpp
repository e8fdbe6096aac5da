#pragma once

#include <QString>

class QMainWindow;

namespace vertanum::app {

// The main window as the user left it: size, position, maximized state and the width of the
// parameter names' column, kept in the program's settings file beside the port.
struct WindowState {
    QByteArray geometry;        // QWidget::saveGeometry; empty when none was kept
    int name_column_width = 0;  // 0: none kept
    QString last_folder;        // of the file last opened or saved; empty: none kept
    QString last_model;         // class name of the model of the last new document
};

WindowState LoadWindowState(const QString& settings_file);
bool StoreWindowState(const QString& settings_file, const WindowState& state);

// Puts the window where `state` says; false (and the window untouched) when nothing was kept or
// the kept geometry cannot be used.
bool RestoreWindowState(QMainWindow& window, const WindowState& state);

}  // namespace vertanum::app
