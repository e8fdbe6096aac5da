#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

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
                                         const FileSuggestion& start) {
    QFileDialog dialog(parent);
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? "dlgMainOpen" : "dlgMainSave");
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdString(QtFileFilter(kDocumentFilter)));
    dialog.setDefaultSuffix(kDocumentExtension);
    // The save command asks about replacing a file itself, and keeps its backup.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    ShowFileDetailsInRussian(dialog);
    PrepareFileDialog(dialog, start, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}

// Wide enough for the name, size, type and date columns whole, as far as the screen allows.
constexpr QSize kFileDialogSize(860, 520);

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

void PrepareFileDialog(QFileDialog& dialog, const FileSuggestion& start, QWidget* parent) {
    // A folder that has gone since (a USB stick pulled) leaves the dialog at home, not nowhere.
    const QString folder = QString::fromStdString(start.folder);
    dialog.setDirectory(!folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath());
    if (!start.name.empty()) dialog.selectFile(QString::fromStdString(start.name));
    dialog.resize(kFileDialogSize);
    FitIntoScreen(dialog, parent ? parent->window() : nullptr);
    // The columns after the name as wide as their longest texts, so that no date is cut. The
    // folder is read later, so the widths come from the texts, not from the files shown.
    for (QTreeView* details : dialog.findChildren<QTreeView*>()) {
        const QFontMetrics metrics(details->font());
        const QString widest[] = {"1023,99 КБ", "Folder qcf File", "31.12.2026 23:59"};
        for (int column = 1; column < 4; ++column) {
            details->header()->resizeSection(
                column, metrics.horizontalAdvance(widest[column - 1]) + 3 * metrics.height());
        }
    }
}

std::optional<int> QtDialogs::PickDevice(QWidget* parent, const DeviceRegistry& registry,
                                         int preselected) {
    TfrmSelect picker(registry, parent, preselected);
    FitIntoScreen(picker, parent ? parent->window() : nullptr);
    if (picker.exec() != QDialog::Accepted || picker.SelectedPosition() < 0) return std::nullopt;
    return picker.SelectedPosition();
}

std::optional<std::string> QtDialogs::OpenFileName(QWidget* parent, const FileSuggestion& start) {
    return RunFileDialog(parent, QFileDialog::AcceptOpen, start);
}

std::optional<std::string> QtDialogs::SaveFileName(QWidget* parent, const FileSuggestion& start) {
    return RunFileDialog(parent, QFileDialog::AcceptSave, start);
}

}  // namespace vertanum::app
