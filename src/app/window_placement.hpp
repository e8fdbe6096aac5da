#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace vertanum::app {

// Room a window manager adds around a window that has not been shown yet: its title bar above,
// a border on the other sides. The window's title bar must stay on the screen, where it can be
// grabbed and its close button reached.
QMargins ExpectedFrameMargins(const QWidget& window);

// Where a window of `size` (inside its frame `frame`) goes so that it lies wholly inside
// `available`: centred on `centre`, shrunk where it is larger than the area, then pushed inside.
// The result is the window's own geometry, without the frame.
QRect FitIntoArea(QSize size, QMargins frame, QPoint centre, const QRect& available);

// Places a dialog or a preview before it is shown: centred on `anchor` (its parent window) when
// that is shown and not minimized, else on the screen, and wholly inside the screen's available
// area (no panel covers it, its title bar reachable) whatever the anchor's state.
void FitIntoScreen(QWidget& window, const QWidget* anchor);

// The main window's size at a first start: roomy, but never beyond the available area.
QSize FirstStartSize(const QRect& available);

}  // namespace vertanum::app
