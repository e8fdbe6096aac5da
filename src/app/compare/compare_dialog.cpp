#include "compare/compare_dialog.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/file_io.hpp"
#include "config/safe_write.hpp"
#include "framework/document_diff_text.hpp"
#include "window_placement.hpp"

namespace vertanum::app {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString SummaryOf(const DocumentDiff& diff) {
    if (diff.Same()) return "Документы совпадают.";
    QStringList parts;
    if (!diff.rows.empty()) parts << "параметры — " + QString::number(diff.rows.size());
    if (!diff.bytes.empty()) {
        parts << "участки образов вне параметров — " + QString::number(diff.bytes.size());
    }
    if (!diff.keys.empty()) {
        parts << "ключи, которыми модель не владеет, — " + QString::number(diff.keys.size());
    }
    return "Различаются: " + parts.join("; ") + ".";
}

QTreeWidgetItem* Group(QTreeWidget* list, const QString& caption, std::size_t count) {
    auto* group = new QTreeWidgetItem(list, {caption + " (" + QString::number(count) + ")"});
    group->setFirstColumnSpanned(true);
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    group->setExpanded(true);
    return group;
}

}  // namespace

CompareDialog::CompareDialog(DocumentDiff diff, ComparedNames names, QWidget* parent)
    : QDialog(parent), diff_(std::move(diff)), names_(std::move(names)) {
    setObjectName("dlgCompare");
    setWindowTitle("Сравнение: " + names_.a + " и " + names_.b);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(SummaryOf(diff_), this);
    summary_->setObjectName("lblCompareSummary");
    layout->addWidget(summary_);
    list_ = new QTreeWidget(this);
    list_->setObjectName("lstCompare");
    list_->setColumnCount(3);
    list_->setHeaderLabels({"Параметр", names_.a, names_.b});
    list_->setRootIsDecorated(true);
    list_->setAlternatingRowColors(true);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* print = buttons->addButton("&Печать…", QDialogButtonBox::ActionRole);
    print->setObjectName("btnComparePrint");
    QPushButton* save = buttons->addButton("Сохранить &текст…", QDialogButtonBox::ActionRole);
    save->setObjectName("btnCompareSave");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, &CompareDialog::Print);
    connect(save, &QPushButton::clicked, this, &CompareDialog::SaveAsText);
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ItemChosen(item); });
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ItemChosen(item); });
    Fill();
    resize(900, 560);
    FitIntoScreen(*this, parent);
}

void CompareDialog::Fill() {
    if (!diff_.rows.empty()) {
        QTreeWidgetItem* group = Group(list_, "Параметры", diff_.rows.size());
        for (const RowDifference& row : diff_.rows) {
            auto* item =
                new QTreeWidgetItem(group, {Q(row.caption_path), Q(row.value_a), Q(row.value_b)});
            item->setData(0, kRowNameRole, Q(row.name));
            item->setToolTip(0, Q(row.caption_path) + " [" + Q(row.name) + "]");
        }
    }
    if (!diff_.bytes.empty()) {
        QTreeWidgetItem* group = Group(
            list_, "Байты образов, которых не показывает ни один параметр", diff_.bytes.size());
        for (const ByteRange& range : diff_.bytes) {
            new QTreeWidgetItem(group, {Q(ByteRangeText(range)), "", ""});
        }
    }
    if (!diff_.keys.empty()) {
        QTreeWidgetItem* group =
            Group(list_, "Ключи файлов, которыми модель не владеет", diff_.keys.size());
        for (const KeyDifference& key : diff_.keys) {
            new QTreeWidgetItem(
                group, {"[" + Q(key.section) + "] " + Q(key.key), Q(KeyValueText(key.value_a)),
                        Q(KeyValueText(key.value_b))});
        }
    }
    list_->resizeColumnToContents(1);
    list_->resizeColumnToContents(2);
}

QString CompareDialog::Text() const {
    return Q(
        DocumentDiffText(diff_, names_.a_in_text.toStdString(), names_.b_in_text.toStdString()));
}

void CompareDialog::ItemChosen(QTreeWidgetItem* item) {
    if (!item) return;
    const QString name = item->data(0, kRowNameRole).toString();
    if (!name.isEmpty()) emit RowChosen(name);
}

void CompareDialog::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    FitIntoScreen(dialog, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QTextDocument text;
    text.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text.setPlainText(Text());
    text.print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        QMessageBox::critical(this, windowTitle(), "Не удалось напечатать сравнение.");
    }
}

bool CompareDialog::SaveTextTo(const QString& path, QString* why) const {
    for (const QString& document : protected_files_) {
        if (config::NameSameFile(path.toStdString(), document.toStdString())) {
            *why = "Файл\n" + path + "\n— сравниваемый документ; сравнение в него не записано.";
            return false;
        }
    }
    config::FileError error;
    // The text holds the documents' codes: it is as private as they are.
    auto file = config::PendingFile::Begin(path.toStdString(), &error, made_from_.toStdString());
    if (file && file->Commit(Text().toStdString(), &error)) return true;
    *why = "Не удалось записать файл\n" + path + "\n" + Q(error.message);
    return false;
}

void CompareDialog::SaveAsText() {
    QFileDialog dialog(this, "Сохранить сравнение", QString(), "Текст (*.txt)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("txt");
    ShowFileDetailsInRussian(dialog);
    PrepareFileDialog(dialog, save_start_, this);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString why;
    if (!SaveTextTo(dialog.selectedFiles().first(), &why)) {
        QMessageBox::critical(this, windowTitle(), why);
    }
}

}  // namespace vertanum::app
