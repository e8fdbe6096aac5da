// Where the dialogs start: Save As, the close prompt's Yes and the report's export in the
// document's folder with its name; a new document in the last folder used; the picker on the
// last model used. And the report, which needs no cable.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app_test_support.hpp"
#include "report/report_preview.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

std::string FolderOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

}  // namespace

class SavePlacesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void saveDialogsStartBesideTheDocument() {
        WindowUnderTest w;
        QDir(w.folder.path()).mkdir("sites");
        const std::string first = w.Path("sites/north.qcf");
        // A new document: the last folder used, which at first is none (the home folder).
        w.NewKrv();
        w.dialogs.saves.push_back(first);
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QCOMPARE(w.dialogs.save_starts.back().folder, std::string());
        QCOMPARE(w.dialogs.save_starts.back().name, std::string());

        // The document has its file: Save As starts there, under its name.
        w.dialogs.saves.push_back(std::nullopt);
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QCOMPARE(w.dialogs.save_starts.back().folder, FolderOf(first));
        QCOMPARE(w.dialogs.save_starts.back().name, std::string("north.qcf"));

        // So does the close prompt's Yes.
        QVERIFY(w->insMain()->EditRow("MasterCode"));
        QTest::keyClicks(w->insMain()->InPlaceEditor(), "4321");
        QVERIFY(w->insMain()->CommitEdit());
        w.messages.answers.push_back(MessageAnswer::Yes);
        w.dialogs.saves.push_back(std::nullopt);
        w->OnClickMainMenuEvent(w->Action("mnuClose"));
        QCOMPARE(w->IsOpened(), kKrv);  // its Save As was cancelled
        QCOMPARE(w.dialogs.save_starts.back().folder, FolderOf(first));
        QCOMPARE(w.dialogs.save_starts.back().name, std::string("north.qcf"));

        // The next new document and the open dialog start in the folder last used.
        w.messages.answers.push_back(MessageAnswer::No);
        w.NewKrv();
        w.dialogs.saves.push_back(std::nullopt);
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QCOMPARE(w.dialogs.save_starts.back().folder, FolderOf(first));
        QCOMPARE(w.dialogs.save_starts.back().name, std::string());
        w->OnClickMainMenuEvent(w->Action("mnuOpen"));
        QCOMPARE(w.dialogs.open_starts.back().folder, FolderOf(first));
        // The picker of that New started on the model used last.
        QCOMPARE(w.dialogs.preselected, (std::vector<int>{-1, kKrv}));
    }

    // Qt's file dialog starts in that folder with that name filled in, wide enough for its
    // columns, and never in the folder the program was started from.
    void theFileDialogStartsWhereItIsTold() {
        QTemporaryDir dir;
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        PrepareFileDialog(dialog, {dir.path().toStdString(), "north.qcf"}, nullptr);
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        QCOMPARE(name->text(), QString("north.qcf"));
        QVERIFY(dialog.width() > 636);

        for (const std::string& folder : {std::string(), dir.filePath("gone").toStdString()}) {
            QFileDialog nowhere;
            nowhere.setOption(QFileDialog::DontUseNativeDialog);
            PrepareFileDialog(nowhere, {folder, {}}, nullptr);
            QCOMPARE(QDir(nowhere.directory()).canonicalPath(), QDir::home().canonicalPath());
        }
    }

    // No cable anywhere: the report still opens, and its export starts beside the document, as
    // a PDF of its name.
    void theReportNeedsNoCable() {
        DesktopSandbox box;
        auto& [dir, messages, dialogs, built_in_only, services, options] = box;
        options.simulator = false;
        options.port_backend = [] { return std::make_unique<LoopBackCables>(0, nullptr); };
        FileSuggestion export_start;
        int previews = 0;
        options.answer_preview = [&](QDialog& dialog) {
            ++previews;
            export_start = static_cast<TfrmPreview&>(dialog).ExportStart();
        };
        DesktopWindow window(services, options);
        const std::string path = dir.filePath("south.qcf").toStdString();
        dialogs.picks.push_back(kKrv);
        window.OnClickMainMenuEvent(window.Action("mnuNew"));
        QVERIFY(!window.Action("mnuStart")->isEnabled());
        QVERIFY(window.Action("mnuReport")->isEnabled());
        QVERIFY(window.Action("btnReport")->isEnabled());
        window.OnClickMainMenuEvent(window.Action("btnReport"));
        QCOMPARE(previews, 1);
        QCOMPARE(export_start.name, std::string("КРВ.pdf"));  // a new document: its model

        dialogs.saves.push_back(path);
        window.OnClickMainMenuEvent(window.Action("mnuSaveAs"));
        window.OnClickMainMenuEvent(window.Action("mnuReport"));
        QCOMPARE(previews, 2);
        QCOMPARE(export_start.folder, FolderOf(path));
        QCOMPARE(export_start.name, std::string("south.pdf"));
        QVERIFY(QString(kExportFilters).startsWith("Документ PDF (*.pdf)"));
        QVERIFY(messages.shown.empty());
    }

    // The folder and the model used last are there again at the next start.
    void theLastFolderAndModelOutliveTheProgram() {
        DesktopSandbox box;
        auto& [dir, messages, dialogs, built_in_only, services, options] = box;
        const std::string path = dir.filePath("east.qcf").toStdString();
        {
            DesktopWindow window(services, options);
            window.show();
            dialogs.picks.push_back(kKrv);
            window.OnClickMainMenuEvent(window.Action("mnuNew"));
            dialogs.saves.push_back(path);
            window.OnClickMainMenuEvent(window.Action("mnuSave"));
            QVERIFY(window.close());
        }
        DesktopWindow window(services, options);
        QCOMPARE(window.Memory().folder, FolderOf(path));
        QCOMPARE(window.Memory().model, kKrv);
        dialogs.picks.push_back(std::nullopt);
        window.OnClickMainMenuEvent(window.Action("mnuNew"));
        QCOMPARE(dialogs.preselected.back(), kKrv);
    }
};

QTEST_MAIN(SavePlacesTest)
#include "save_places_test.moc"
