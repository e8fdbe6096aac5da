#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace vertanum::app {

// The running copy listens on a local socket beside its single-instance lock. A second start,
// instead of ending silently, sends it one line — the absolute path of the file it was given, or
// nothing — and the running copy comes to the front and opens that file.
class InstanceHandover : public QObject {
    Q_OBJECT

  public:
    explicit InstanceHandover(QObject* parent = nullptr);
    ~InstanceHandover() override;

    // PrivateRuntimeFolder() + "/vertanum.socket", beside the lock; empty without that folder.
    static QString DefaultSocketPath();

    // Listens at `socket_path`, in a folder private to this user; `handed` gets each file handed
    // over ("" for none) by a program of this user (any other is cut off unheard). Only the copy
    // that holds the lock calls it, so a socket left by a copy that crashed is taken over.
    bool Listen(const QString& socket_path, std::function<void(const QString& file)> handed);

    // Hands `file` ("" for none) to the copy listening at `socket_path`; true once it has
    // taken it. Only this user's own socket, answered by a program of this user, is handed
    // anything. A file named relative to this process's folder is sent as an absolute path.
    static bool HandOver(const QString& socket_path, const QString& file, int timeout_ms = 3000);

  private:
    void TakeConnection();

    QLocalServer* server_ = nullptr;
    std::function<void(const QString&)> handed_;
};

// The file a start names on its command line: the first argument after the program that is
// neither an option ("-…") nor the "admin" switch; "" for none.
QString FileArgument(const QStringList& arguments);

}  // namespace vertanum::app
