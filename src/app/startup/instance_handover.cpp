#include "startup/instance_handover.hpp"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace vertanum::app {

namespace {

// Enough for any path; a longer line is not ours.
constexpr qint64 kMaxLine = 64 * 1024;

}  // namespace

InstanceHandover::InstanceHandover(QObject* parent) : QObject(parent) {}

InstanceHandover::~InstanceHandover() = default;

QString InstanceHandover::DefaultSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return runtime + "/vertanum.socket";
    return QString("/tmp/vertanum-%1.socket").arg(getuid());
}

bool InstanceHandover::Listen(const QString& socket_path,
                              std::function<void(const QString& file)> handed) {
    handed_ = std::move(handed);
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socket_path);
    if (!server_->listen(socket_path)) return false;
    connect(server_, &QLocalServer::newConnection, this, &InstanceHandover::TakeConnection);
    return true;
}

void InstanceHandover::TakeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLine) socket->abort();
                return;
            }
            const QString file = QString::fromUtf8(socket->readLine(kMaxLine)).chopped(1);
            // The answer lets the second start end; the window comes after.
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (handed_) handed_(file);
        });
    }
}

bool InstanceHandover::HandOver(const QString& socket_path, const QString& file, int timeout_ms) {
    QLocalSocket socket;
    socket.connectToServer(socket_path);
    if (!socket.waitForConnected(timeout_ms)) return false;
    const QString absolute = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    socket.write(absolute.toUtf8() + "\n");
    if (!socket.waitForBytesWritten(timeout_ms)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeout_ms)) return false;
    }
    return socket.readLine().startsWith("ok");
}

QString FileArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument.startsWith('-')) continue;
        if (argument.compare("admin", Qt::CaseInsensitive) == 0) continue;
        return argument;
    }
    return {};
}

}  // namespace vertanum::app
