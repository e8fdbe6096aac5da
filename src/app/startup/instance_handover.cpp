#include "startup/instance_handover.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "startup/single_instance.hpp"

namespace vertanum::app {

namespace {

// Enough for any path; a longer line is not ours.
constexpr qint64 kMaxLine = 64 * 1024;

// Whether the socket at `path` is this user's own: another user's socket (or anything else in
// its place) is never handed a path.
bool IsOwnSocket(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// Whether the program at the other end of a connected socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

}  // namespace

InstanceHandover::InstanceHandover(QObject* parent) : QObject(parent) {}

InstanceHandover::~InstanceHandover() = default;

QString InstanceHandover::DefaultSocketPath() {
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return {};
    return QFile::decodeName(folder.c_str()) + "/vertanum.socket";
}

bool InstanceHandover::Listen(const QString& socket_path,
                              std::function<void(const QString& file)> handed) {
    handed_ = std::move(handed);
    delete server_;
    server_ = nullptr;
    // Only in a folder nobody else may enter: what is at the name there is ours to replace.
    const QString folder = QFileInfo(socket_path).absolutePath();
    if (socket_path.isEmpty() || !IsPrivateFolder(QFile::encodeName(folder).toStdString())) {
        return false;
    }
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
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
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
    if (socket_path.isEmpty() || !IsOwnSocket(socket_path)) return false;
    QLocalSocket socket;
    socket.connectToServer(socket_path);
    if (!socket.waitForConnected(timeout_ms)) return false;
    if (!PeerIsThisUser(socket)) return false;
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
