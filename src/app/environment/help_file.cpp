#include "environment/help_file.hpp"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "startup/single_instance.hpp"

static void InitAssetResources() {
    Q_INIT_RESOURCE(assets);
}

namespace vertanum::app {
namespace {

// A new folder of this run's own, with a name nobody can guess and no one else may enter: in
// the user's private runtime folder, else in the temporary folder.
QString MakeOwnFolder() {
    std::string base = PrivateRuntimeFolder();
    if (base.empty()) base = QFile::encodeName(QDir::tempPath()).toStdString();
    std::string pattern = base + "/vertanum-help-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return QFile::decodeName(pattern.c_str());
}

}  // namespace

HelpFile::HelpFile(QString folder) : folder_(std::move(folder)) {
    InitAssetResources();
}

bool HelpFile::Write() {
    if (folder_.isEmpty()) {
        folder_ = MakeOwnFolder();
        if (folder_.isEmpty()) return false;
        folder_made_ = true;
    } else if (!QDir(folder_).exists()) {
        if (!QDir().mkpath(folder_)) return false;
        folder_made_ = true;
    }
    bool ok = true;
    QDirIterator it(":/manual", QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (it.fileInfo().isDir()) continue;
        QString relative = source.mid(QString(":/manual/").size());
        if (relative == "index.html") relative = kHelpFileName;
        const QString target = folder_ + "/" + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            ok = false;
            continue;
        }
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    written_ = ok && QFile::exists(Path());
    return written_;
}

void HelpFile::Remove() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == kHelpWindowTitle) window->close();
    }
    if (!written_) return;
    if (folder_made_) {
        QDir(folder_).removeRecursively();
    } else {
        QFile::remove(Path());
    }
    written_ = false;
}

}  // namespace vertanum::app
