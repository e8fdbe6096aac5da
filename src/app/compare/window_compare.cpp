// The window's comparison commands: the open document against a file of the same model, or
// against its own file.
#include <sys/stat.h>

#include <QFileInfo>
#include <optional>

#include "compare/compare_dialog.hpp"
#include "config/configuration_file.hpp"
#include "document_texts.hpp"
#include "framework/document_diff.hpp"
#include "framework/document_to_compare.hpp"
#include "main_window.hpp"

namespace vertanum::app {
namespace {

// Of two files, the one fewer users may read: a text made from both is kept as private as it.
std::string MorePrivate(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (a.empty() || ::stat(a.c_str(), &sa) != 0) return b;
    if (::stat(b.c_str(), &sb) != 0) return a;
    const auto readable = [](const struct stat& s) { return s.st_mode & (S_IRGRP | S_IROTH); };
    return readable(sa) <= readable(sb) ? a : b;
}

// Opens the parents of the row's place in the grid, then goes to it.
void ShowRowInGrid(PropertyGrid& grid, const std::string& name) {
    const QModelIndex value = grid.ValueIndex(name);
    if (!value.isValid()) return;
    for (QModelIndex parent = value.parent(); parent.isValid(); parent = parent.parent()) {
        grid.expand(parent);
    }
    grid.setCurrentIndex(value);
    grid.scrollTo(value);
}

}  // namespace

void TfrmMain::CompareWithFile() {
    if (!OpenModel()) return;
    FileSuggestion start = SaveSuggestion();
    start.name.clear();
    const std::optional<std::string> path = dialogs_.OpenFileName(this, start);
    if (!path) return;
    CompareOpenDocumentWith(*path, false);
}

void TfrmMain::CompareWithSaved() {
    const TDevices* model = OpenModel();
    if (!model || !model->HasFile()) return;
    CompareOpenDocumentWith(model->FileName, true);
}

void TfrmMain::CompareOpenDocumentWith(const std::string& path, bool saved) {
    TDevices* model = OpenModel();
    TInsDevices* editor = OpenEditor();
    if (!model || !editor || !editor->Rows()) return;
    // The rules an edit has just armed run now rather than in a moment: the list shows what the
    // grid is about to show.
    if (DependencyTimer().Armed()) DependencyTimer().Fire(editor->Rows());
    std::string why;
    const auto other = DocumentToCompare::Open(path, resources_, why);
    if (!other) {
        messages_.Error(why);
        return;
    }
    if (other->Position() != IsOpened()) {
        messages_.Error("Файл " + path + " — конфигурация прибора «" + other->Model().Caption +
                        "», а открыт документ прибора «" + model->Caption +
                        "».\rСравниваются только документы одного прибора.");
        return;
    }
    // The keys the model does not own stay in the document's file as they are; read them there.
    std::optional<config::ConfigurationFile> own_file;
    if (model->HasFile()) {
        config::FileError error;
        own_file = config::ConfigurationFile::Open(model->FileName, &error);
    }
    const DocumentDiff diff =
        CompareDocuments({*model, *editor->Rows(), own_file ? &own_file->Document() : nullptr},
                         other->Editor(), other->Model(), &other->File());

    const QString own_path = model->HasFile() ? QString::fromStdString(model->FileName) : "";
    const QString other_path = QString::fromStdString(path);
    ComparedNames names;
    names.a = "Документ";
    names.b = saved ? QString("Сохранённый файл") : QFileInfo(other_path).fileName();
    names.a_in_text = own_path.isEmpty()
                          ? "документ " + QString::fromStdString(model->Caption) + " (без файла)"
                          : "документ " + own_path + (saved ? " (с правками)" : "");
    names.b_in_text = other_path;
    CompareDialog dialog(diff, names, this);
    QStringList documents{other_path};
    if (!own_path.isEmpty()) documents << own_path;
    dialog.SetProtectedFiles(documents);
    dialog.SetMadeFrom(
        QString::fromStdString(MorePrivate(model->HasFile() ? model->FileName : "", path)));
    FileSuggestion beside = SaveSuggestion();
    beside.name = QFileInfo(other_path).completeBaseName().toStdString() + "-сравнение.txt";
    dialog.SetSaveSuggestion(beside);
    connect(&dialog, &CompareDialog::RowChosen, this, [this](const QString& name) {
        if (PropertyGrid* grid = insMain()) ShowRowInGrid(*grid, name.toStdString());
    });
    dialog.exec();
}

}  // namespace vertanum::app
