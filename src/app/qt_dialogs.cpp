#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include "dialogs.hpp"
#include "document_texts.hpp"
#include "select_device_dialog.hpp"
#include "window_placement.hpp"

namespace vertanum::app {
namespace {

// The file dialog's own model seen through Russian sizes and dates.
class RussianFileDetails : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        // The columns of QFileSystemModel: name, size, type, date modified.
        if (index.column() == 1 && !files->isDir(source))
            return RussianDataSize(files->size(source));
        if (index.column() == 3) {
            return QLocale(QLocale::Russian, QLocale::Russia)
                .toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

std::optional<std::string> RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                         std::string& last_folder) {
    QFileDialog dialog(parent);
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? "dlgMainOpen" : "dlgMainSave");
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(QtFileFilter(kDocumentFilter)));
    dialog.setDefaultSuffix(kDocumentExtension);
    // The save command asks about replacing a file itself, and keeps its backup.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!last_folder.empty()) dialog.setDirectory(QString::fromStdString(last_folder));
    ShowFileDetailsInRussian(dialog);
    FitIntoScreen(dialog, parent ? parent->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().first();
    last_folder = QFileInfo(path).absolutePath().toStdString();
    return path.toStdString();
}

}  // namespace

QString RussianDataSize(long long bytes) {
    static const char* const kUnits[] = {"байт", "КБ", "МБ", "ГБ", "ТБ"};
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return russian.toString(value, 'f', unit == 0 ? 0 : 2) + " " + QString::fromUtf8(kUnits[unit]);
}

void ShowFileDetailsInRussian(QFileDialog& dialog) {
    // Only Qt's own dialog has a model to look through; a desktop's native one speaks for itself.
    if (!dialog.findChild<QFileSystemModel*>()) return;
    dialog.setProxyModel(new RussianFileDetails(&dialog));
}

std::optional<int> QtDialogs::PickDevice(QWidget* parent, const DeviceRegistry& registry) {
    TfrmSelect picker(registry, parent);
    FitIntoScreen(picker, parent ? parent->window() : nullptr);
    if (picker.exec() != QDialog::Accepted || picker.SelectedPosition() < 0) return std::nullopt;
    return picker.SelectedPosition();
}

std::optional<std::string> QtDialogs::OpenFileName(QWidget* parent) {
    return RunFileDialog(parent, QFileDialog::AcceptOpen, last_folder_);
}

std::optional<std::string> QtDialogs::SaveFileName(QWidget* parent) {
    return RunFileDialog(parent, QFileDialog::AcceptSave, last_folder_);
}

}  // namespace vertanum::app
