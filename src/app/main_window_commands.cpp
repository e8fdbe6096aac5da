#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <exception>
#include <set>
#include <utility>

#include "command_enabling.hpp"
#include "command_table.hpp"
#include "document_texts.hpp"
#include "main_window.hpp"

namespace vertanum::app {
namespace {

// Clears CommandRunning, enables the window again and re-applies the enabling rules when the
// command leaves, however it leaves.
class CommandScope {
  public:
    CommandScope(TfrmMain& window, bool& running) : window_(window), running_(running) {
        running_ = true;
        window_.ShowCommandsAvailable(false);
    }
    ~CommandScope() {
        running_ = false;
        window_.setEnabled(true);
        window_.ShowCommandsAvailable(true);
        // A file handed over meanwhile opens once the command has ended.
        QTimer::singleShot(0, &window_, [window = &window_] { window->OpenPendingFile(); });
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

  private:
    TfrmMain& window_;
    bool& running_;
};

// The hint of a command as the tables give it: the menu item's or the button's.
QString HintOf(std::string_view name) {
    for (const MenuSpec& menu : MainMenu()) {
        for (const MenuItemSpec& item : menu.items) {
            if (item.name == name) return QString::fromUtf8(item.hint.data(), item.hint.size());
        }
    }
    for (const ToolButtonSpec& button : MainToolBar()) {
        if (button.name == name) return QString::fromUtf8(button.hint.data(), button.hint.size());
    }
    return {};
}

}  // namespace

void TfrmMain::OnClickMainMenuEvent(QObject* component) {
    // A value still being edited is validated and applied before any command.
    if (ins_main_ && !ins_main_->CommitEdit()) return;
    auto* action = qobject_cast<QAction*>(component);
    if (!action || Action(action->objectName().toStdString()) != action) return;
    if (command_running_) {
        // The manual and the about box open beside a running command, never inside it.
        const std::string name = action->objectName().toStdString();
        if (!RunsBesideOthers(name)) return;
        try {
            RunCommand(name);
        } catch (const std::exception& e) {
            messages_.Error(std::string("Команда не выполнена из-за внутренней ошибки:\r") +
                            e.what());
        }
        return;
    }
    CommandScope scope(*this, command_running_);
    running_command_ = action->objectName().toStdString();
    try {
        RunCommand(running_command_);
    } catch (const std::exception& e) {
        messages_.Error(std::string("Команда не выполнена из-за внутренней ошибки:\r") + e.what());
    } catch (...) {
        messages_.Error("Команда не выполнена из-за внутренней ошибки.");
    }
}

void TfrmMain::OpenFile(const std::string& path) {
    // A command still running (a programming run, a dialog) finishes first.
    if (command_running_) {
        pending_file_ = path;
        return;
    }
    if (ins_main_ && !ins_main_->CommitEdit()) return;
    CommandScope scope(*this, command_running_);
    try {
        // Named from outside the program, a file it cannot take is worth a word.
        if (OpenDocument(8, 0, path) == -2) messages_.Error(NotAConfigurationMessage(path));
    } catch (const std::exception& e) {
        messages_.Error(std::string("Команда не выполнена из-за внутренней ошибки:\r") + e.what());
    }
}

void TfrmMain::OpenPendingFile() {
    if (pending_file_.empty() || command_running_) return;
    const std::string path = std::exchange(pending_file_, {});
    OpenFile(path);
}

void TfrmMain::RunCommand(const std::string& name) {
    if (name == "mnuNew" || name == "btnNew") {
        CreateNewF();
    } else if (name == "mnuOpen" || name == "btnOpen") {
        devOpen(8, 0);
    } else if (name == "mnuSave" || name == "btnSave") {
        devSave(1, IsOpened());
    } else if (name == "mnuSaveAs") {
        devSave(2, IsOpened());
    } else if (name == "mnuClose" || name == "btnClose") {
        devClose();
    } else if (name == "mnuUndo") {
        UndoEdit();
    } else if (name == "mnuRedo") {
        RedoEdit();
    }
    if (name == "mnuExit" || name == "btnExit") {
        const QScopedValueRollback exiting(exit_requested_, true);
        close();
    }
    if (name == "mnuStart" || name == "btnStart") devProgramming(IsOpened(), lpt_port_number_);
    if (name == "mnuProbe") ProbeChip(IsOpened(), lpt_port_number_);
    if (name == "mnuSeries") ProgramSeries(IsOpened(), lpt_port_number_);
    if (name == "mnuJournal") ShowJournal();
    if (name == "mnuLPT" || name == "btnLPT") LPTSetting();
    if (name == "mnuSck") SckSetting();
    if (name == "mnuAbout" || name == "btnAbout") ShowAbout();
    if (name == "mnuManual" || name == "btnManual") ShowManual();
    if (name == "mnuReport" || name == "btnReport") ShowReport();
    if (name == "mnuCompareFile") CompareWithFile();
    if (name == "mnuCompareSaved") CompareWithSaved();
}

bool TfrmMain::RunsBesideOthers(const std::string& name) {
    return name == "mnuAbout" || name == "btnAbout" || name == "mnuManual" || name == "btnManual";
}

RunningActivity TfrmMain::ActivityOf(const std::string& command) {
    if (command == "mnuStart" || command == "btnStart") {
        return {"Идёт программирование", "после программирования"};
    }
    if (command == "mnuProbe") return {"Идёт проверка микросхемы", "после проверки микросхемы"};
    if (command == "mnuSeries") return {"Идёт серия устройств", "после серии устройств"};
    if (command == "mnuNew" || command == "btnNew" || command == "mnuOpen" ||
        command == "btnOpen") {
        return {"Идёт загрузка документа", "после загрузки документа"};
    }
    return {"Выполняется команда", "после текущей команды"};
}

void TfrmMain::SayWhyItWaits(const QString& caption) {
    const RunningActivity activity = ActivityOf(running_command_);
    // Short enough for the status bar of a small window; the whole sentence in its tooltip.
    waiting_said_ = (caption.isEmpty() ? QString("Закрыть окно") : "«" + caption + "»") + " — " +
                    activity.until + ".";
    const QString what = caption.isEmpty() ? QString("окно можно будет закрыть")
                                           : "команда «" + caption + "» будет доступна";
    ShowHint(waiting_said_, activity.what + ": " + what + " после окончания.");
}

void TfrmMain::UndoEdit() {
    TDevices* model = OpenModel();
    TInsDevices* editor = OpenEditor();
    if (!model || !editor) return;
    if (const EditStep* step = history_.Undo(*editor, *model)) ShowStepDone(*step, "Отменено");
}

void TfrmMain::RedoEdit() {
    TDevices* model = OpenModel();
    TInsDevices* editor = OpenEditor();
    if (!model || !editor) return;
    if (const EditStep* step = history_.Redo(*editor, *model)) ShowStepDone(*step, "Повторено");
}

void TfrmMain::ShowStepDone(const EditStep& step, const char* done) {
    // The row whose value came back is the one to look at.
    if (ins_main_) {
        const QModelIndex value = ins_main_->ValueIndex(step.row_name);
        if (value.isValid()) {
            ins_main_->setCurrentIndex(value);
            ins_main_->scrollTo(value);
        }
    }
    const QString caption = QString::fromStdString(step.caption);
    ShowHint(QString(done) + ": «" + caption + "».",
             QString(done) + " изменение параметра «" + caption + "».");
}

void TfrmMain::ShowCommandsAvailable(bool available) {
    // The menus themselves stay open to look into; what they hold is greyed while a command
    // runs, as the dispatcher would turn it away.
    std::set<QAction*> menus;
    for (const QMenu* menu : menuBar()->findChildren<QMenu*>()) menus.insert(menu->menuAction());
    for (const auto& [name, action] : actions_) {
        if (!menus.count(action) && !RunsBesideOthers(name)) action->setEnabled(available);
    }
    for (QShortcut* waiting : waiting_shortcuts_) waiting->setEnabled(!available);
    // Why a command had to wait is past once it may run.
    if (available && lbl_hint_ && lbl_hint_->text() == waiting_said_) ShowHint({});
    if (available) MenuButtonEn();
}

void TfrmMain::MenuButtonEn() {
    // Everything stays greyed until the running command ends; the rules apply then.
    if (command_running_) return;
    EnablingState state;
    const TDevices* model = OpenModel();
    state.document_open = model != nullptr;
    state.document_modified = model && model->Modified;
    state.document_has_file = model && model->HasFile();
    state.port_driver_opened = ports_.DriverOpened();
    state.port_count = ports_.PortCount();
    state.can_undo = history_.CanUndo();
    state.can_redo = history_.CanRedo();
    const CommandEnabling enabling = EnablingFor(state);

    auto enable = [this](const char* name, bool on) {
        if (QAction* action = Action(name)) action->setEnabled(on);
    };
    enable("mnuClose", enabling.close);
    enable("btnClose", enabling.close);
    enable("mnuSaveAs", enabling.save_as);
    enable("mnuSave", enabling.save);
    enable("btnSave", enabling.save);
    enable("mnuUndo", enabling.undo);
    enable("mnuRedo", enabling.redo);
    for (const char* name : {"btnSave", "btnClose"}) {
        if (QToolButton* button = Button(name)) button->setDown(false);
    }
    // Undo and redo name the edit they act on.
    auto name_step = [this](const char* name, const EditStep* step) {
        if (QAction* action = Action(name)) {
            const QString hint = HintOf(name);
            action->setStatusTip(step ? hint + ": «" + QString::fromStdString(step->caption) + "»"
                                      : hint);
        }
    };
    name_step("mnuUndo", history_.NextUndo());
    name_step("mnuRedo", history_.NextRedo());
    // A greyed command says why: wholly in its tooltip, and in the status bar only the short
    // reason, so that it fits there beside the panels.
    auto say_why = [&](const char* name, bool on, const char* whole, const char* in_short) {
        enable(name, on);
        QAction* action = Action(name);
        if (!action) return;
        const QString hint = HintOf(name);
        const QString why = QString::fromUtf8(whole);
        action->setStatusTip(why.isEmpty() ? hint : QString::fromUtf8(in_short));
        action->setToolTip(why.isEmpty() ? hint : hint + ". " + why);
    };
    for (const char* name : {"mnuStart", "btnStart", "mnuProbe", "mnuSeries"}) {
        say_why(name, enabling.start, StartUnavailableReason(state), StartUnavailableShort(state));
    }
    for (const char* name : {"mnuReport", "btnReport"}) {
        say_why(name, enabling.report, ReportUnavailableReason(state),
                ReportUnavailableReason(state));
    }
    say_why("mnuCompareFile", enabling.compare, ReportUnavailableReason(state),
            ReportUnavailableReason(state));
    say_why("mnuCompareSaved", enabling.compare_saved, CompareSavedUnavailableReason(state),
            CompareSavedUnavailableReason(state));
}

void TfrmMain::NotAvailableYet(const char* command) {
    messages_.Information(std::string("Команда «") + command +
                          "» будет доступна в следующей версии программы.");
}

void TfrmMain::devProgramming(int, int) {
    NotAvailableYet("Старт программирования");
}

void TfrmMain::ProbeChip(int, int) {
    NotAvailableYet("Проверить микросхему");
}

void TfrmMain::ProgramSeries(int, int) {
    NotAvailableYet("Серия");
}

void TfrmMain::ShowJournal() {
    NotAvailableYet("Журнал");
}

void TfrmMain::LPTSetting() {
    NotAvailableYet("Конфигурация");
}

void TfrmMain::SckSetting() {
    NotAvailableYet("Скорость SCK");
}

void TfrmMain::ShowAbout() {
    NotAvailableYet("О программе");
}

void TfrmMain::ShowManual() {
    NotAvailableYet("Описание программы");
}

void TfrmMain::ShowReport() {
    NotAvailableYet("Печать параметров");
}

}  // namespace vertanum::app
