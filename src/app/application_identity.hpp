#pragma once

#include <QIcon>

namespace vertanum::app {

// The program's icon, as the desktop entry installs it.
QIcon ApplicationIcon();

// What the desktop shows of the program: its name, its desktop entry (which names it in the task
// bar and the window list) and its icon on every window. No display name is set: the window
// manager would append it to every title, and the titles are the program's own.
void SetApplicationIdentity();

}  // namespace vertanum::app
