// Правка → Отменить and Повторить in the window: every accepted edit taken back with what its
// rules did, a history per document, and the save state that follows it.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "app_test_support.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

const int kVelkar = PositionOf("Velkar");

bool SwitchedOff(WindowUnderTest& w, const std::string& name) {
    return w->Editors().At(w->IsOpened())->Rows()->Find(name)->Category();
}

}  // namespace

class UndoTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    // A loop made a security loop switches its fire rows off; undo brings the loop back and the
    // rules switch them on again, redo does it all again.
    void undoAndRedoAcrossARule() {
        WindowUnderTest w;
        w.dialogs.picks.push_back(kVelkar);
        w->OnClickMainMenuEvent(w->Action("mnuNew"));
        QCOMPARE(w->IsOpened(), kVelkar);
        QTRY_VERIFY(!w->DependencyTimer().Armed());
        const auto factory = w->Registry().At(kVelkar)->FirmwareImage;
        QVERIFY(!w->Action("mnuUndo")->isEnabled());
        QVERIFY(!w->Action("mnuRedo")->isEnabled());

        Pick(w, "Naz_sl2", "Охранный");
        QTRY_VERIFY(SwitchedOff(w, "Typ_iz2"));
        QVERIFY(!SwitchedOff(w, "Zadpost2"));
        QVERIFY(w->Action("mnuUndo")->isEnabled());
        QVERIFY(w->Action("mnuUndo")->statusTip().contains("«"));

        w->OnClickMainMenuEvent(w->Action("mnuUndo"));
        QCOMPARE(w->Registry().At(kVelkar)->FirmwareImage, factory);
        QCOMPARE(w->insMain()->ValueIndex("Naz_sl2").data().toString(), QString("Пожарный"));
        QTRY_VERIFY(!SwitchedOff(w, "Typ_iz2"));
        QVERIFY(SwitchedOff(w, "Zadpost2"));
        // The grid stands on the row that came back, and the status bar says what was undone.
        QCOMPARE(w->insMain()->currentIndex(), w->insMain()->ValueIndex("Naz_sl2"));
        QVERIFY(w->lblHint()->text().startsWith("Отменено: «"));
        QVERIFY(!w->Action("mnuUndo")->isEnabled());
        QVERIFY(w->Action("mnuRedo")->isEnabled());

        w->OnClickMainMenuEvent(w->Action("mnuRedo"));
        QCOMPARE(w->insMain()->ValueIndex("Naz_sl2").data().toString(), QString("Охранный"));
        QTRY_VERIFY(SwitchedOff(w, "Typ_iz2"));
        QVERIFY(!SwitchedOff(w, "Zadpost2"));
        QVERIFY(w.messages.shown.empty());
    }

    // Undone back to what the file holds, the document has nothing to save; the history starts
    // afresh with every document.
    void undoFollowsTheSavedStateAndEachDocumentHasItsOwn() {
        WindowUnderTest w;
        const std::string path = w.Path("site.qcf");
        w.NewKrv();
        w.dialogs.saves.push_back(path);
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QVERIFY(!w->Action("mnuSave")->isEnabled());

        QVERIFY(w->insMain()->EditRow("MasterCode"));
        QTest::keyClicks(w->insMain()->InPlaceEditor(), "4321");
        QVERIFY(w->insMain()->CommitEdit());
        QVERIFY(w->Action("mnuSave")->isEnabled());
        QTest::keyClick(w->insMain(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->insMain()->ValueIndex("MasterCode").data().toString(), QString("1234"));
        QVERIFY(!w->Registry().At(kKrv)->Modified);
        QVERIFY(!w->Action("mnuSave")->isEnabled());
        // Nothing unsaved: closing asks nothing.
        w->OnClickMainMenuEvent(w->Action("mnuClose"));
        QVERIFY(w.messages.shown.empty());
        QCOMPARE(w->IsOpened(), -1);
        QVERIFY(!w->Action("mnuUndo")->isEnabled());
        QVERIFY(!w->Action("mnuRedo")->isEnabled());

        // Opened again: nothing of the last document to undo.
        w.dialogs.opens.push_back(path);
        w->OnClickMainMenuEvent(w->Action("mnuOpen"));
        QCOMPARE(w->IsOpened(), kKrv);
        QVERIFY(!w->History().CanUndo());
        QVERIFY(!w->History().CanRedo());
        QVERIFY(!w->Action("mnuUndo")->isEnabled());
    }

    // A toggle is an edit like any other.
    void aToggleIsUndoneToo() {
        WindowUnderTest w;
        w.NewKrv();
        PropertyGrid* grid = w->insMain();
        grid->setCurrentIndex(grid->ValueIndex("Partition1_1"));
        const auto state = [&] {
            return grid->ValueIndex("Partition1_1").data(Qt::CheckStateRole).toInt();
        };
        const int was = state();
        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(state() != was);
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(state(), was);
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(state() != was);
    }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
