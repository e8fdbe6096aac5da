#include "environment/port_settings.hpp"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vertanum::app {
namespace {

// QSettings writes "\" inside a key as "/" groups; the key reads the same in the file either way.
QString SettingsPath(const char* value = kSettingsValue) {
    return QString(kSettingsKey).replace('\\', '/') + "/" + value;
}

}  // namespace

PortSettings::PortSettings(QString file) : file_(std::move(file)) {}

QString PortSettings::DefaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/vertanum/vertanum.conf";
}

int PortSettings::LoadLptPort() const {
    const QSettings settings(file_, QSettings::IniFormat);
    const QVariant value = settings.value(SettingsPath());
    if (!value.isValid()) return -1;
    bool ok = false;
    const int port = value.toInt(&ok);
    return ok ? port : -1;
}

bool PortSettings::StoreLptPort(int port) {
    QSettings settings(file_, QSettings::IniFormat);
    settings.setValue(SettingsPath(), port);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString PortSettings::LoadPortKey() const {
    const QSettings settings(file_, QSettings::IniFormat);
    return settings.value(SettingsPath(kSettingsKeyValue)).toString();
}

bool PortSettings::StorePortKey(const QString& key) {
    QSettings settings(file_, QSettings::IniFormat);
    settings.setValue(SettingsPath(kSettingsKeyValue), key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString PortSettings::CableFile() const {
    return QFileInfo(file_).absolutePath() + "/" + kCableFileName;
}

}  // namespace vertanum::app
