#include "window_placement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace vertanum::app {

QMargins ExpectedFrameMargins(const QWidget& window) {
    // Once shown, the window manager has said what its frame is.
    if (window.isVisible()) {
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        const QMargins known(inner.left() - frame.left(), inner.top() - frame.top(),
                             frame.right() - inner.right(), frame.bottom() - inner.bottom());
        if (!known.isNull()) return known;
    }
    const int title = std::max(28, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    return QMargins(4, title, 4, 4);
}

QRect FitIntoArea(QSize size, QMargins frame, QPoint centre, const QRect& available) {
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    size = size.boundedTo(room);
    QRect outer(QPoint(), QSize(size.width() + frame.left() + frame.right(),
                                size.height() + frame.top() + frame.bottom()));
    outer.moveCenter(centre);
    outer.moveLeft(std::clamp(outer.left(), available.left(),
                              available.left() + available.width() - outer.width()));
    outer.moveTop(std::clamp(outer.top(), available.top(),
                             available.top() + available.height() - outer.height()));
    return outer.marginsRemoved(frame);
}

void FitIntoScreen(QWidget& window, const QWidget* anchor) {
    const bool on_anchor = anchor && anchor->isVisible() && !anchor->isMinimized();
    const QScreen* screen = on_anchor ? anchor->screen() : window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QPoint centre = on_anchor ? anchor->frameGeometry().center() : available.center();
    // A window laid out but never sized takes its layout's size, as showing it would do.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized)) window.adjustSize();
    const QRect placed =
        FitIntoArea(window.size(), ExpectedFrameMargins(window), centre, available);
    // A fixed-size dialog keeps its size; only a larger-than-the-screen one is made smaller.
    if (placed.size() != window.size()) {
        if (window.minimumSize() == window.maximumSize())
            window.setFixedSize(placed.size());
        else
            window.resize(placed.size());
    }
    window.setGeometry(placed);
}

QSize FirstStartSize(const QRect& available) {
    const int width = std::max(900, available.width() * 2 / 3);
    const int height = std::max(500, available.height() * 3 / 4);
    return QSize(std::min(width, available.width() - 8), std::min(height, available.height() - 40));
}

}  // namespace vertanum::app
