#include "application_identity.hpp"

#include <QApplication>

// Outside any namespace, as the resource compiler's initialiser is.
static void InitIdentityResources() {
    Q_INIT_RESOURCE(assets);
}

namespace vertanum::app {

QIcon ApplicationIcon() {
    InitIdentityResources();
    return QIcon(":/icons/vertanum.png");
}

void SetApplicationIdentity() {
    QApplication::setApplicationName("vertanum");
    QGuiApplication::setDesktopFileName("vertanum");
    QApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace vertanum::app
