// The main window's commands: the menu and toolbar as built, the enabling rules and the
// dispatcher's guards.
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

#include "app_test_support.hpp"
#include "command_enabling.hpp"
#include "command_table.hpp"
#include "window_placement.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

class CommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void enablingRules_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("driver");
        QTest::addColumn<int>("ports");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("start");
        QTest::newRow("no document") << false << false << true << 1 << false << false << false;
        QTest::newRow("no document, modified flag ignored")
            << false << true << true << 1 << false << false << false;
        QTest::newRow("open, unmodified") << true << false << true << 1 << true << false << true;
        QTest::newRow("open, modified") << true << true << true << 1 << true << true << true;
        QTest::newRow("editing only: driver not opened")
            << true << true << false << 1 << true << true << false;
        QTest::newRow("no parallel port") << true << true << true << 0 << true << true << false;
    }
    void enablingRules() {
        QFETCH(bool, open);
        QFETCH(bool, modified);
        QFETCH(bool, driver);
        QFETCH(int, ports);
        QFETCH(bool, close);
        QFETCH(bool, save);
        QFETCH(bool, start);
        const CommandEnabling e = EnablingFor({open, modified, driver, ports});
        QCOMPARE(e.close, close);
        QCOMPARE(e.save_as, open);
        QCOMPARE(e.save, save);
        QCOMPARE(e.start, start);
        // A report needs no cable: only a document.
        QCOMPARE(e.report, open);
    }

    // The same table on the real window: every command that depends on the document or the
    // port, in each state, and the commands that are always enabled.
    void windowFollowsTheRules_data() { enablingRules_data(); }
    void windowFollowsTheRules() {
        QFETCH(bool, open);
        QFETCH(bool, modified);
        QFETCH(bool, driver);
        QFETCH(int, ports);
        QFETCH(bool, close);
        QFETCH(bool, save);
        QFETCH(bool, start);
        WindowUnderTest w;
        w.ports.opened = driver;
        w.ports.count = ports;
        if (open) {
            w.NewKrv();
            w->Registry().At(w->IsOpened())->Modified = modified;
        }
        w->MenuButtonEn();
        for (const char* name : {"mnuClose", "btnClose"}) {
            QCOMPARE(w->Action(name)->isEnabled(), close);
        }
        QCOMPARE(w->Action("mnuSaveAs")->isEnabled(), open);
        for (const char* name : {"mnuSave", "btnSave"})
            QCOMPARE(w->Action(name)->isEnabled(), save);
        for (const char* name : {"mnuStart", "btnStart"}) {
            QCOMPARE(w->Action(name)->isEnabled(), start);
        }
        for (const char* name : {"mnuReport", "btnReport"}) {
            QCOMPARE(w->Action(name)->isEnabled(), open);
        }
        for (const char* name :
             {"mnuNew", "btnNew", "mnuOpen", "btnOpen", "mnuExit", "btnExit", "mnuLPT", "btnLPT",
              "mnuAbout", "btnAbout", "mnuManual", "btnManual"}) {
            QVERIFY2(w->Action(name)->isEnabled(), name);
        }
    }

    void saveStaysDisabledUntilTheNextEdit() {
        WindowUnderTest w;
        w.NewKrv();
        QVERIFY(w->Action("mnuSave")->isEnabled());
        w.dialogs.saves.push_back(w.Path("a.qcf"));
        w->OnClickMainMenuEvent(w->Action("btnSave"));
        QVERIFY(!w->Action("mnuSave")->isEnabled());
        QVERIFY(!w->Action("btnSave")->isEnabled());
        QVERIFY(w->Action("mnuSaveAs")->isEnabled());
        // One keystroke in an in-place editor is an edit.
        QVERIFY(w->insMain()->EditRow("MasterCode"));
        QTest::keyClick(w->insMain()->InPlaceEditor(), Qt::Key_5);
        QVERIFY(w->Action("mnuSave")->isEnabled());
        QVERIFY(w->Action("btnSave")->isEnabled());
    }

    void menuAndToolbarAsBuilt() {
        WindowUnderTest w;
        QCOMPARE(w->windowTitle(), QString("Вертанум"));
        // Roomy at a first start and wholly on the screen.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(w->size(), FirstStartSize(available));
        QVERIFY(available.contains(w->frameGeometry()));
        QStringList menus;
        QStringList mnemonics;
        for (QAction* a : w->menuBar()->actions()) {
            menus << QString(a->text()).remove('&');
            mnemonics << a->text().mid(a->text().indexOf('&') + 1, 1).toLower();
        }
        QCOMPARE(menus,
                 QStringList({"Файл", "Правка", "Программирование", "Настройка", "Справка"}));
        // Each menu has its own letter to reach it with Alt.
        QCOMPARE(QSet<QString>(mnemonics.begin(), mnemonics.end()).size(), mnemonics.size());

        // The File menu in order, separators as "|".
        QStringList file;
        for (QAction* a : w->Action("mnuFile")->menu()->actions()) {
            file << (a->isSeparator() ? QString("|") : a->objectName());
        }
        QCOMPARE(file, QStringList({"mnuNew", "|", "mnuOpen", "mnuSave", "mnuSaveAs", "mnuClose",
                                    "|", "mnuCompareFile", "mnuCompareSaved", "|", "mnuReport", "|",
                                    "mnuExit"}));
        struct Item {
            const char* name;
            const char* caption;
            const char* shortcut;
            const char* hint;
        };
        // Undo is Ctrl+Z, as everywhere else; Close moved to Ctrl+W and Ctrl+F4; F1 is help.
        for (const Item& item :
             {Item{"mnuNew", "Новый", "Ctrl+N", "Создать документ для выбранного прибора"},
              Item{"mnuOpen", "Открыть", "Ctrl+O", "Открыть файл конфигурации прибора (.qcf)"},
              Item{"mnuSave", "Сохранить", "Ctrl+S", "Сохранить документ в его файл"},
              Item{"mnuSaveAs", "Сохранить как", "", "Сохранить документ в другой файл"},
              Item{"mnuClose", "Закрыть", "Ctrl+W; Ctrl+F4", "Закрыть документ"},
              Item{"mnuReport", "Печать параметров", "",
                   "Просмотреть, напечатать или сохранить отчет о параметрах"},
              Item{"mnuExit", "Выход", "Alt+X", "Завершить работу программы"},
              Item{"mnuUndo", "Отменить", "Ctrl+Z", "Отменить последнее изменение параметров"},
              Item{"mnuRedo", "Повторить", "Ctrl+Shift+Z; Ctrl+Y",
                   "Вернуть отмененное изменение параметров"},
              Item{"mnuStart", "Старт", "Ctrl+P",
                   "Записать прошивку и параметры документа в прибор"},
              Item{"mnuLPT", "Конфигурация", "Ctrl+L", "Выбрать порт кабеля программирования"},
              Item{"mnuAbout", "О программе", "Ctrl+A", "Версия программы и новости"},
              Item{"mnuManual", "Описание программы", "Ctrl+H; F1",
                   "Открыть описание программы"}}) {
            QAction* a = w->Action(item.name);
            QVERIFY2(a, item.name);
            QCOMPARE(QString(a->text()).remove('&'), QString(item.caption));
            QVERIFY2(a->text().contains('&'), item.name);  // a mnemonic
            QCOMPARE(a->shortcuts(), *item.shortcut ? QKeySequence::listFromString(item.shortcut)
                                                    : QList<QKeySequence>());
            // The hint says what the command does, never just its caption again; a greyed
            // command says why instead.
            QVERIFY(QString(item.hint) != QString(item.caption));
            const bool says_why =
                QString(item.name) == "mnuStart" || QString(item.name) == "mnuReport";
            if (says_why) {
                QVERIFY2(a->toolTip().startsWith(QString(item.hint)), item.name);
            } else {
                QCOMPARE(a->statusTip(), QString(item.hint));
            }
            QVERIFY2(!a->icon().isNull(), item.name);
        }
        QStringList info;
        for (QAction* a : w->Action("mnuInformation")->menu()->actions()) {
            info << (a->isSeparator() ? QString("|") : a->objectName());
        }
        QCOMPARE(info, QStringList({"mnuAbout", "|", "mnuManual"}));

        // The toolbar left to right; every button 39 by 38 with a 32 by 32 picture and a hint,
        // sharing its picture with the menu item of its command.
        auto* bar = w->findChild<QToolBar*>("tbMain");
        QVERIFY(bar);
        QCOMPARE(bar->iconSize(), QSize(32, 32));
        QStringList buttons;
        for (QAction* a : bar->actions()) buttons << (a->isSeparator() ? "|" : a->objectName());
        QCOMPARE(buttons, QStringList({"btnNew", "|", "btnOpen", "btnSave", "btnClose", "|",
                                       "btnExit", "|", "|", "btnStart", "|", "|", "btnLPT", "|",
                                       "|", "btnAbout", "btnManual", "|", "btnReport"}));
        // With no document, Start and Report add why they are greyed to their hints.
        const QString start_hint("Записать прошивку и параметры документа в прибор");
        const QString report_hint("Просмотреть, напечатать или сохранить отчет о параметрах");
        QVERIFY(w->Action("btnStart")->toolTip().startsWith(start_hint + ". Недоступно"));
        QCOMPARE(w->Action("btnLPT")->text(), QString("LPT порт"));
        QCOMPARE(w->Action("btnLPT")->toolTip(), QString("Выбрать порт кабеля программирования"));
        QVERIFY(w->Action("btnReport")->toolTip().startsWith(report_hint + ". Недоступно"));
        w.NewKrv();
        QCOMPARE(w->Action("btnStart")->toolTip(), start_hint);
        QCOMPARE(w->Action("btnReport")->toolTip(), report_hint);
        QCOMPARE(w->Button("btnSave")->size(), QSize(39, 38));
        QCOMPARE(w->Button("btnSave")->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(w->Action("btnSave")->icon().pixmap(32).toImage(),
                 w->Action("mnuSave")->icon().pixmap(32).toImage());
        QVERIFY(w->Action("btnSave")->icon().pixmap(32).toImage() !=
                w->Action("btnOpen")->icon().pixmap(32).toImage());
    }

    void statusPanels() {
        WindowUnderTest w;
        // At least their widths, more where the font needs it.
        const int widths[] = {300, 69, 50, 80, 50};
        for (int i = 0; i < 5; ++i) QVERIFY(w->StatusPanel(i)->width() >= widths[i]);
        QCOMPARE(w->StatusPanel(4)->width(), 50);
        QVERIFY(QTime::fromString(w->StatusPanel(1)->text(), "hh:mm:ss").isValid());
        QCOMPARE(w->StatusPanel(2)->text(), QString("00:00"));
        QCOMPARE(w->StatusPanel(3)->text(), QString("xxx МГц"));
        QCOMPARE(w->lblProcess()->text(), QString("  "));
        // The label, then the bar of 179 to its right, inside the first panel.
        const QRect bar = w->pbrProcess()->geometry();
        QCOMPARE(bar.size(), QSize(179, 18));
        QCOMPARE(bar.top(), 3);
        QCOMPARE(w->lblProcess()->geometry().left(), 2);
        QCOMPARE(bar.left(), w->lblProcess()->geometry().right() + 1);
        QCOMPARE(bar.right() + 2, w->StatusPanel(0)->width());
        QVERIFY(!w->pbrProcess()->isTextVisible());
        // The clock moves on its own.
        w->StatusPanel(1)->setText("--");
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusPanel(1)->text() != "--", 2500);
    }

    void toolbarClickRefusedWhileACommandRuns() {
        WindowUnderTest w;
        bool was_running = false;
        // Inside the device picker of New, the Open button is clicked.
        w.dialogs.during = [&] {
            was_running = w->CommandRunning();
            QTest::mouseClick(w->Button("btnOpen"), Qt::LeftButton);
        };
        w->OnClickMainMenuEvent(w->Action("btnNew"));
        QVERIFY(was_running);
        QCOMPARE(w.dialogs.pick_calls, 1);
        QCOMPARE(w.dialogs.open_calls, 0);
        QVERIFY(!w->CommandRunning());
        // Afterwards the same click works.
        QTest::mouseClick(w->Button("btnOpen"), Qt::LeftButton);
        QCOMPARE(w.dialogs.open_calls, 1);
    }

    // Resting the pointer on a toolbar button or a menu item shows its hint in the status bar,
    // right of the five panels, which stay in view with the progress of a run.
    void statusPanelsStayWhileHintsAreShown() {
        WindowUnderTest w;
        const auto panels_shown = [&] {
            for (int i = 0; i < 5; ++i) {
                if (!w->StatusPanel(i)->isVisible()) return false;
            }
            return w->pbrProcess()->isVisible() && w->lblProcess()->isVisible();
        };
        QVERIFY(panels_shown());
        for (QAction* action : w->findChildren<QAction*>()) {
            if (action->objectName().isEmpty()) continue;
            action->showStatusText(w.window.get());
            QVERIFY2(panels_shown(), qPrintable(action->objectName()));
            QCOMPARE(w->lblHint()->text(), action->statusTip());
        }
        for (QToolButton* button : w->findChildren<QToolButton*>()) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(button, &enter);
            QVERIFY2(panels_shown(), qPrintable(button->objectName()));
        }
        QVERIFY(w->statusBar()->currentMessage().isEmpty());
        w->Action("mnuOpen")->showStatusText(w.window.get());
        QCOMPARE(w->lblHint()->text(), QString("Открыть файл конфигурации прибора (.qcf)"));
        QVERIFY(w->lblHint()->isVisible());
        // The buttons keep their hints as tooltips too.
        QVERIFY(w->Action("btnOpen")->toolTip().startsWith("Открыть файл"));
    }

    // Every text the status label shows is whole in the program's font; the clock and processor
    // panels hold their widest texts; at the window's smallest size the panels stand side by
    // side inside the bar.
    void statusTextsWholeAndPanelsApart() {
        WindowUnderTest w;
        const QFontMetrics label(w->lblProcess()->font());
        for (const QString text : {"Загрузка параметров", "Программирование", "Проверка",
                                   "Ожидаем Windows: 99", "Ожидаем Windows: 1"}) {
            QVERIFY2(label.horizontalAdvance(text) <= w->lblProcess()->contentsRect().width(),
                     qPrintable(text));
        }
        const QFontMetrics panel(w->StatusPanel(3)->font());
        QVERIFY(panel.horizontalAdvance("23:59:59") < w->StatusPanel(1)->contentsRect().width());
        QVERIFY(panel.horizontalAdvance("3999,99 МГц") < w->StatusPanel(3)->contentsRect().width());

        w->show();
        w->resize(1, 1);
        QVERIFY(w->width() >= w->minimumWidth());
        QCoreApplication::processEvents();
        w->statusBar()->layout()->activate();
        for (int i = 0; i < 5; ++i) {
            const QRect here = w->StatusPanel(i)->geometry();
            QVERIFY2(here.right() < w->statusBar()->width(), qPrintable(QString::number(i)));
            if (i > 0) {
                QVERIFY2(w->StatusPanel(i - 1)->geometry().right() < here.left(),
                         qPrintable(QString::number(i)));
            }
        }
    }

    // While a command runs, every item and button that the dispatcher would turn away looks
    // disabled (an edit's enabling rules do not bring them back meanwhile); the menus stay open
    // to look into; afterwards the rules apply again.
    void commandsLookDisabledWhileOneRuns() {
        WindowUnderTest w;
        // The about box and the manual stay available: they open beside the command.
        const QStringList commands{"mnuNew", "mnuOpen", "mnuExit", "mnuLPT",
                                   "btnNew", "btnOpen", "btnExit", "btnLPT"};
        const QStringList menus{"mnuFile", "mnuProgramming", "mnuSetting", "mnuInformation"};
        QStringList enabled_during;
        QStringList menus_disabled_during;
        w.dialogs.during = [&] {
            w->MenuButtonEn();
            for (const QString& name : commands) {
                if (w->Action(name.toStdString())->isEnabled()) enabled_during << name;
            }
            for (const QString& name : menus) {
                if (!w->Action(name.toStdString())->isEnabled()) menus_disabled_during << name;
            }
        };
        w->OnClickMainMenuEvent(w->Action("btnNew"));
        QCOMPARE(w.dialogs.pick_calls, 1);
        QCOMPARE(enabled_during, QStringList{});
        QCOMPARE(menus_disabled_during, QStringList{});
        for (const QString& name : commands) {
            QVERIFY2(w->Action(name.toStdString())->isEnabled(), qPrintable(name));
        }
        QVERIFY(!w->Action("btnSave")->isEnabled());  // the rules again: no document
        QVERIFY(!w->Action("mnuClose")->isEnabled());
    }

    // The menus show each item's hint in the status bar, as Qt menus do, and no tooltip that
    // would repeat the caption over the next item.
    void menuItemsShowTheirHints() {
        WindowUnderTest w;
        for (const char* name : {"mnuFile", "mnuProgramming", "mnuSetting", "mnuInformation"}) {
            const QMenu* menu = w->Action(name)->menu();
            QVERIFY2(menu && !menu->toolTipsVisible(), name);
        }
        // Every item says what it does, not its caption again.
        for (const MenuSpec& menu : MainMenu()) {
            for (const MenuItemSpec& item : menu.items) {
                QAction* action = w->Action(std::string(item.name));
                QVERIFY2(!action->statusTip().isEmpty(), item.name.data());
                QVERIFY2(action->statusTip() != QString(action->text()).remove('&'),
                         item.name.data());
            }
        }
        QCOMPARE(w->Action("mnuLPT")->statusTip(), QString("Выбрать порт кабеля программирования"));
    }

    // A greyed Start says why: wholly on its tooltip, in short in the status bar so that it fits
    // beside the panels. Report needs only a document.
    void unavailableCommandsSayWhy_data() {
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("driver");
        QTest::addColumn<int>("ports");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("in_short");
        QTest::newRow("no document")
            << false << true << 1 << "нет открытого документа (Файл → Новый или Открыть)"
            << "Недоступно: нет открытого документа.";
        QTest::newRow("driver not opened") << true << false << 1 << "режим редактирования"
                                           << "Недоступно: драйвер порта не открыт.";
        QTest::newRow("no cable") << true << true << 0 << "vertanum --simulator"
                                  << "Недоступно: нет кабеля (Настройка → Конфигурация).";
        QTest::newRow("available") << true << true << 1 << ""
                                   << "";
    }
    void unavailableCommandsSayWhy() {
        QFETCH(bool, document);
        QFETCH(bool, driver);
        QFETCH(int, ports);
        QFETCH(QString, why);
        QFETCH(QString, in_short);
        WindowUnderTest w;
        w.ports.opened = driver;
        w.ports.count = ports;
        if (document) w.NewKrv();
        w->MenuButtonEn();
        for (const char* name : {"mnuStart", "btnStart", "mnuProbe"}) {
            QAction* action = w->Action(name);
            QCOMPARE(action->isEnabled(), why.isEmpty());
            QVERIFY2(why.isEmpty() ? !action->toolTip().contains("Недоступно")
                                   : action->toolTip().contains(why),
                     qPrintable(action->toolTip()));
            if (!why.isEmpty()) QCOMPARE(action->statusTip(), in_short);
        }
        QVERIFY(w->Action("btnStart")->toolTip().startsWith("Записать прошивку"));
        for (const char* name : {"mnuReport", "btnReport"}) {
            QCOMPARE(w->Action(name)->isEnabled(), document);
        }
        // The short reason fits where the status bar shows it in a window of 1024 pixels.
        w->resize(1024, 600);
        w->Action("mnuStart")->showStatusText(w.window.get());
        QCoreApplication::processEvents();
        w->statusBar()->layout()->activate();
        QVERIFY2(w->lblHint()->fontMetrics().horizontalAdvance(w->lblHint()->text()) <=
                     w->lblHint()->width(),
                 qPrintable(w->lblHint()->text()));
    }

    // The about box and the manual open while another command runs; other commands wait.
    void aboutAndManualBesideARunningCommand() {
        WindowUnderTest w;
        w.dialogs.during = [&] {
            QVERIFY(w->Action("mnuAbout")->isEnabled());
            QVERIFY(w->Action("btnManual")->isEnabled());
            w->OnClickMainMenuEvent(w->Action("mnuAbout"));
            w->OnClickMainMenuEvent(w->Action("btnManual"));
            w->OnClickMainMenuEvent(w->Action("btnOpen"));
        };
        w->OnClickMainMenuEvent(w->Action("btnNew"));
        QCOMPARE(w.dialogs.pick_calls, 1);
        QCOMPARE(w.dialogs.open_calls, 0);
        // The window alone says that they are not available yet: one word from each.
        QCOMPARE(w.messages.shown.size(), std::size_t{2});
        QVERIFY(QString::fromStdString(w.messages.shown[0].text).contains("О программе"));
        QVERIFY(QString::fromStdString(w.messages.shown[1].text).contains("Описание программы"));
    }

    // While a command runs, the keys of the greyed commands and the window's close say in the
    // status bar why nothing happens.
    void keysOfWaitingCommandsSayWhy() {
        WindowUnderTest w;
        w.NewKrv();
        QStringList said;
        QString whole;
        w.dialogs.during = [&] {
            for (auto [key, modifiers] :
                 {std::pair{Qt::Key_N, Qt::ControlModifier}, std::pair{Qt::Key_X, Qt::AltModifier},
                  std::pair{Qt::Key_W, Qt::ControlModifier}}) {
                w->lblHint()->clear();
                QTest::keyClick(w.window.get(), key, modifiers);
                said << w->lblHint()->text();
            }
            w->lblHint()->clear();
            w->close();
            said << w->lblHint()->text();
            whole = w->lblHint()->toolTip();
        };
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QCOMPARE(w.dialogs.save_calls, 1);
        QCOMPARE(w.dialogs.pick_calls, 1);  // the New of the document only
        QCOMPARE(said, QStringList({"«Новый» — после текущей команды.",
                                    "«Выход» — после текущей команды.",
                                    "«Закрыть» — после текущей команды.",
                                    "Закрыть окно — после текущей команды."}));
        // The whole sentence on the pointer.
        QCOMPARE(whole, QString("Выполняется команда: окно можно будет закрыть после окончания."));
        // Afterwards the keys are the commands' again.
        w.dialogs.picks.push_back(std::nullopt);
        QTest::keyClick(w.window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.dialogs.pick_calls, 2);
        QVERIFY(!w->lblHint()->text().contains("после текущей команды"));
    }

    // «Прервать» stands beside the progress only while a run offers to stop, and asks the run.
    void stopButtonOnlyWhileOffered() {
        WindowUnderTest w;
        auto* stop = w->findChild<QToolButton*>("btnStopRun");
        QVERIFY(stop);
        QCOMPARE(stop->text(), QString("Прервать"));
        QVERIFY(!stop->isVisible());
        int asked = 0;
        w->StatusDisplay().OfferStop([&] {
            ++asked;
            w->StatusDisplay().OfferStop({});  // a run may withdraw the offer as it stops
        });
        QVERIFY(stop->isVisible());
        stop->click();
        QCOMPARE(asked, 1);
        QVERIFY(!stop->isVisible());
        QVERIFY(!w->StatusDisplay().StopOffered());
    }

    // While a command runs the window stays open; Exit closes it from inside its own command.
    void closeRefusedWhileACommandRuns() {
        WindowUnderTest w;
        w.NewKrv();
        w->Registry().At(kKrv)->Modified = true;
        bool closed = true;
        w.dialogs.during = [&] { closed = w->close(); };
        w->OnClickMainMenuEvent(w->Action("mnuSaveAs"));
        QCOMPARE(w.dialogs.save_calls, 1);
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
        QCOMPARE(w->IsOpened(), kKrv);
        QVERIFY(w.messages.shown.empty());  // no save prompt either
        // Between commands the window closes as usual.
        w.dialogs.during = nullptr;
        w.messages.answers.push_back(MessageAnswer::No);
        QVERIFY(w->close());
        QCOMPARE(w->IsOpened(), -1);
    }

    // The shutdown frees the grid, the editors and the models, and may run again.
    void formDestroyFreesTheDocumentsOnce() {
        WindowUnderTest w;
        w.NewKrv();
        QVERIFY(w->insMain());
        w->FormDestroy();
        QVERIFY(!w->insMain());
        QCOMPARE(w->Registry().Count(), 0);
        QCOMPARE(w->IsOpened(), -1);
        w->FormDestroy();
        QCOMPARE(w->Registry().Count(), 0);
    }

    void reportVariableTypePribor_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("value");
        QTest::newRow("the model's caption") << true << "TypePribor" << true << "КРВ";
        QTest::newRow("no document") << false << "TypePribor" << false << "";
        QTest::newRow("another name") << true << "PAGE#" << false << "";
        QTest::newRow("names are exact") << true << "typepribor" << false << "";
    }
    void reportVariableTypePribor() {
        QFETCH(bool, open);
        QFETCH(QString, name);
        QFETCH(bool, answered);
        QFETCH(QString, value);
        WindowUnderTest w;
        if (open) w.NewKrv();
        std::string got;
        QCOMPARE(w->fstReportGetValue(name.toStdString(), got), answered);
        QCOMPARE(QString::fromStdString(got), value);
    }

    void unexpectedFailureLeavesTheWindowUsable() {
        WindowUnderTest w;
        w.dialogs.during = [&] {
            w->setEnabled(false);
            throw std::runtime_error("disk on fire");
        };
        w->OnClickMainMenuEvent(w->Action("mnuOpen"));
        QVERIFY(!w->CommandRunning());
        QVERIFY(w->isEnabled());
        QCOMPARE(w.messages.shown.size(), std::size_t{1});
        QVERIFY(w.messages.shown[0].text.find("disk on fire") != std::string::npos);
        // The next command runs.
        w->OnClickMainMenuEvent(w->Action("mnuOpen"));
        QCOMPARE(w.dialogs.open_calls, 2);
    }

    void ignoresWhatIsNoCommand() {
        WindowUnderTest w;
        QAction stranger("mnuNew");
        stranger.setObjectName("mnuNew");
        w->OnClickMainMenuEvent(&stranger);
        w->OnClickMainMenuEvent(w->Action("mnuFile"));
        QCOMPARE(w.dialogs.pick_calls, 0);
        QVERIFY(!w->CommandRunning());
    }

    void exitClosesTheWindowThroughTheClosePrompt() {
        WindowUnderTest w;
        w.NewKrv();
        w.messages.answers.push_back(MessageAnswer::Cancel);
        w->OnClickMainMenuEvent(w->Action("btnExit"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->IsOpened(), kKrv);
        w.messages.answers.push_back(MessageAnswer::No);
        w->OnClickMainMenuEvent(w->Action("mnuExit"));
        QVERIFY(!w->isVisible());
        QCOMPARE(w->IsOpened(), -1);
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
