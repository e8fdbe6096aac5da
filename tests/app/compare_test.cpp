// Файл → «Сравнить с файлом…» and «Сравнить с сохранённым»: the differing rows listed with both
// values, a chosen one shown in the grid, and a file of another model refused with a word.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app_test_support.hpp"
#include "command_enabling.hpp"
#include "compare/compare_dialog.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

const int kVelkar = PositionOf("Velkar");

// Runs `command` and, inside the comparison it shows, `inside`; false when none was shown.
bool WithComparison(WindowUnderTest& w, const char* command,
                    const std::function<void(CompareDialog&)>& inside) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CompareDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        inside(*dialog);
        dialog->reject();
    });
    w->OnClickMainMenuEvent(w->Action(command));
    return shown;
}

QTreeWidgetItem* ItemOfRow(CompareDialog& dialog, const QString& name) {
    for (QTreeWidgetItemIterator it(dialog.List()); *it; ++it) {
        if ((*it)->data(0, kRowNameRole).toString() == name) return *it;
    }
    return nullptr;
}

}  // namespace

class CompareTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    // Comparing needs a document; comparing with the saved file needs its file too.
    void enablingRules() {
        const struct {
            bool open, has_file, compare, compare_saved;
        } cases[] = {
            {false, false, false, false},
            {true, false, true, false},
            {true, true, true, true},
        };
        for (const auto& c : cases) {
            EnablingState state;
            state.document_open = c.open;
            state.document_has_file = c.has_file;
            const CommandEnabling e = EnablingFor(state);
            QCOMPARE(e.compare, c.compare);
            QCOMPARE(e.compare_saved, c.compare_saved);
            QCOMPARE(QString(CompareSavedUnavailableReason(state)).isEmpty(), c.compare_saved);
        }
    }

    // A Velkar document saved, then a loop made a security loop: the comparison with the saved
    // file lists the loop and what its rules switched, and a chosen row is the grid's.
    void comparingWithTheSavedFileListsTheEditsAndLeadsToTheGrid() {
        WindowUnderTest w;
        w.dialogs.picks.push_back(kVelkar);
        w->OnClickMainMenuEvent(w->Action("mnuNew"));
        QTRY_VERIFY(!w->DependencyTimer().Armed());
        QVERIFY(w->Action("mnuCompareFile")->isEnabled());
        // A new document has no file to compare with.
        QVERIFY(!w->Action("mnuCompareSaved")->isEnabled());
        QVERIFY(w->Action("mnuCompareSaved")->toolTip().contains("не сохранён"));
        const std::string path = w.Path("site.qcf");
        w.dialogs.saves.push_back(path);
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QVERIFY(w->Action("mnuCompareSaved")->isEnabled());

        // Nothing edited yet: the same.
        QVERIFY(WithComparison(w, "mnuCompareSaved", [](CompareDialog& dialog) {
            QCOMPARE(dialog.Summary()->text(), QString("Документы совпадают."));
            QCOMPARE(dialog.List()->topLevelItemCount(), 0);
        }));

        Pick(w, "Naz_sl2", "Охранный");
        QTRY_VERIFY(!w->DependencyTimer().Armed());
        QVERIFY(WithComparison(w, "mnuCompareSaved", [&](CompareDialog& dialog) {
            QCOMPARE(dialog.Summary()->text(), QString("Различаются: параметры — 5."));
            QCOMPARE(dialog.List()->topLevelItemCount(), 1);
            QTreeWidgetItem* rows = dialog.List()->topLevelItem(0);
            QCOMPARE(rows->text(0), QString("Параметры (5)"));
            QCOMPARE(rows->child(0)->data(0, kRowNameRole).toString(), QString("Naz_sl2"));
            QCOMPARE(rows->child(0)->text(0),
                     QString("Параметры шлейфов › Назначение шлейфов › Шлейф №2"));
            QCOMPARE(rows->child(0)->text(1), QString("Охранный"));
            QCOMPARE(rows->child(0)->text(2), QString("Пожарный"));
            QCOMPARE(dialog.List()->headerItem()->text(2), QString("Сохранённый файл"));

            // Choosing a row goes to it in the grid, its heading opened.
            w->insMain()->collapseAll();
            QTreeWidgetItem* row = ItemOfRow(dialog, "Zadpost2");
            QVERIFY(row);
            QCOMPARE(row->text(1), QString("35"));
            QCOMPARE(row->text(2), QString("(отключено)"));
            dialog.List()->setCurrentItem(row);
            QCOMPARE(w->insMain()->currentIndex(), w->insMain()->ValueIndex("Zadpost2"));
            QVERIFY(w->insMain()->isExpanded(w->insMain()->currentIndex().parent()));

            // The text names both values; it is never written over a compared document.
            QVERIFY(dialog.Text().contains("Различаются параметры (5):"));
            QVERIFY(dialog.Text().contains("      A: Охранный\n      B: Пожарный\n"));
            QString why;
            QVERIFY(!dialog.SaveTextTo(QString::fromStdString(path), &why));
            QVERIFY(why.contains("сравниваемый документ"));
            const QString text_path = QString::fromStdString(w.Path("diff.txt"));
            QVERIFY2(dialog.SaveTextTo(text_path, &why), qPrintable(why));
            QFile saved(text_path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(saved.readAll()), dialog.Text());
        }));
        // Comparing changes nothing of the document.
        QCOMPARE(w->insMain()->ValueIndex("Naz_sl2").data().toString(), QString("Охранный"));
        QVERIFY(w->Registry().At(kVelkar)->Modified);
        QVERIFY(w.messages.shown.empty());
    }

    // Another file of the same model is compared; one of another model is refused, and so is a
    // file of no model.
    void comparingWithAFileOfTheSameModelOnly() {
        WindowUnderTest w;
        w.NewKrv();
        const std::string krv = w.Path("krv.qcf");
        w.dialogs.saves.push_back(krv);
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));

        // The same file as another: the names are its own.
        w.dialogs.opens.push_back(krv);
        QVERIFY(WithComparison(w, "mnuCompareFile", [](CompareDialog& dialog) {
            QCOMPARE(dialog.List()->headerItem()->text(2), QString("krv.qcf"));
        }));

        const struct {
            const char* name;
            const char* text;
            const char* says;
        } refused[] = {
            {"velkar.qcf", "[DEVICES]\r\nName=Velkar\r\nType=TVelkar\r\n",
             "Сравниваются только документы одного прибора"},
            {"junk.qcf", "not a configuration", "не является файлом конфигурации"},
            {"missing.qcf", nullptr, "не найдены"},
        };
        for (const auto& file : refused) {
            const std::string path = w.Path(file.name);
            if (file.text) WriteFile(path, file.text);
            w.dialogs.opens.push_back(path);
            w.messages.shown.clear();
            QVERIFY(!WithComparison(w, "mnuCompareFile", [](CompareDialog&) {}));
            QCOMPARE(w.messages.shown.size(), std::size_t{1});
            QVERIFY2(w.messages.shown.back().text.find(file.says) != std::string::npos,
                     w.messages.shown.back().text.c_str());
        }

        // Cancelled: nothing at all.
        w.messages.shown.clear();
        QVERIFY(!WithComparison(w, "mnuCompareFile", [](CompareDialog&) {}));
        QVERIFY(w.messages.shown.empty());
    }
};

QTEST_MAIN(CompareTest)
#include "compare_test.moc"
