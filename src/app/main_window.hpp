#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs.hpp"
#include "framework/device_registry.hpp"
#include "framework/editor/edit_history.hpp"
#include "framework/editor/editor_host.hpp"
#include "framework/editor/editor_list.hpp"
#include "port_status.hpp"
#include "property_grid.hpp"
#include "qt_dependency_timer.hpp"
#include "qt_messages.hpp"
#include "resources/resource_store.hpp"
#include "status_progress.hpp"

class QAction;
class QLabel;
class QProgressBar;
class QShortcut;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace vertanum::app {

// What the main window works with. Left empty, each is the program's own: message boxes, the
// device picker and file dialogs, the user's firmware folder and no port layer.
struct MainWindowServices {
    Messages* messages = nullptr;
    Dialogs* dialogs = nullptr;
    const PortStatus* ports = nullptr;
    // Where the user's own factory images are looked for first; nullptr: the default folder,
    // "": only the images built into the program.
    const std::string* firmware_folder = nullptr;
};

// What the window remembers from one document to the next: the folder of the file last opened
// or saved (empty: none yet) and the model of the last new document (-1: none yet).
struct DocumentMemory {
    std::string folder;
    int model = -1;
};

// What a running command is doing ("Идёт программирование") and when the others may run
// ("после программирования").
struct RunningActivity {
    QString what;
    QString until;
};

// TfrmMain: the menu, the toolbar, the status bar and the property grid of the open document.
// Every menu item and toolbar button goes through one dispatcher.
class TfrmMain : public QMainWindow, public EditorHost, public PropertyGridEvents {
    Q_OBJECT

  public:
    explicit TfrmMain(MainWindowServices services = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The command dispatcher: `component` is a menu item or a toolbar button (a QAction).
    void OnClickMainMenuEvent(QObject* component);
    // The enabling rules of the commands; nothing while a command runs.
    void MenuButtonEn();
    // Greys every command while one runs (false); afterwards enables them all and applies the
    // enabling rules (true).
    void ShowCommandsAvailable(bool available);

    // The documents.
    int IsOpened() const { return registry_.IsOpened(); }
    int CreateNewF();
    int devOpen(int mode, int position);
    int devSave(int mode, int position);
    int OnlyFileName(const std::string& path, bool* backup_refused = nullptr);
    int devClose();
    // Opens the file at `path` as Open does after its dialog (a file named on the command line or
    // handed over by a second start), as a command of its own; while another command runs, the
    // file waits for its end.
    void OpenFile(const std::string& path);
    void OpenPendingFile();

    // Файл → «Сравнить с файлом…» and «Сравнить с сохранённым»: what differs between the open
    // document and a file of the same model, or its own file, listed in a dialog whose rows lead
    // to the grid's.
    void CompareWithFile();
    void CompareWithSaved();

    // Правка: the last accepted edit of the open document undone, or done again, with the rows
    // that show it; the grid goes to its row.
    void UndoEdit();
    void RedoEdit();
    const EditHistory& History() const { return history_; }

    const DocumentMemory& Memory() const { return memory_; }
    void SetMemory(DocumentMemory memory) { memory_ = std::move(memory); }
    // Where Save As starts for the open document: its own folder and name, or for a new one the
    // folder last used.
    FileSuggestion SaveSuggestion() const;

    // The title before the document's part: "Вертанум", or what the training mode makes of it.
    void SetApplicationTitle(std::string title);

    bool CommandRunning() const { return command_running_; }
    // The first steps of the shutdown, once the window has closed: the grid, the editors, then
    // the models. Run again by the destructor, it does nothing more.
    void FormDestroy();
    // The report's variables: "TypePribor" is the open model's Caption. False for any other
    // name, or with no document open; the layout then has its own.
    bool fstReportGetValue(const std::string& name, std::string& value) const;
    DeviceRegistry& Registry() { return registry_; }
    EditorList& Editors() { return *editors_; }
    QtDependencyTimer& DependencyTimer() { return *ins_timer_; }
    // The property grid of the open document; nullptr while none is open.
    PropertyGrid* insMain() const { return ins_main_.data(); }
    // The width of the parameter names' column the user chose (0: half the grid), kept from one
    // document to the next.
    int NameColumnWidth() const;
    void SetNameColumnWidth(int width);
    // Until the user's own size is known, opening a document widens the window (within the
    // screen) so that the map's longest caption shows whole.
    void SetGrowToCaptions(bool grow) { grow_to_captions_ = grow; }
    QAction* Action(const std::string& name) const;
    QToolButton* Button(const std::string& name) const;
    QLabel* StatusPanel(int panel) const;
    QLabel* lblProcess() const { return lbl_process_; }
    // Where the hint of the menu item or button under the pointer is shown, right of the panels.
    QLabel* lblHint() const { return lbl_hint_; }
    // Commands that run beside another one (a programming run): the manual and the about box.
    static bool RunsBesideOthers(const std::string& name);
    // What a running command is doing, as the status bar tells why others wait for it.
    static RunningActivity ActivityOf(const std::string& command);
    // The status bar's word on the command `caption` (or the window's closing, for an empty
    // one) turned away while another command runs.
    void SayWhyItWaits(const QString& caption);
    QProgressBar* pbrProcess() const { return pbr_process_; }

    // EditorHost
    ProgressDisplay& Progress() override { return *progress_; }
    // The same display with what only the window has: the stop button of a run.
    StatusProgress& StatusDisplay() { return *progress_; }
    void SetEnabled(bool enabled) override;
    void Repaint() override;
    void ShowRows(RowModel& rows) override;
    void RemoveRows(RowModel& rows) override;

    // PropertyGridEvents
    EditOutcome insMainEditValidate(const Row& row, const std::string& text) override;
    void insMainToggleClick(const Row& row, const std::string& text) override;
    void insMainEditChange() override;

  protected:
    // LptPortNumber: the chosen parallel port, 1-based; -1 none. The dispatcher hands it to
    // Start; the port dialog and the stored setting change it.
    int lpt_port_number_ = -1;

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    // The commands of programming, the port, the report and the help. The window alone only says
    // that they are not available; DesktopWindow, with the work environment, supplies them.
    virtual void devProgramming(int position, int port);
    virtual void ProbeChip(int position, int port);
    virtual void ProgramSeries(int position, int port);
    virtual void ShowJournal();
    virtual void LPTSetting();
    virtual void SckSetting();
    virtual void ShowAbout();
    virtual void ShowManual();
    virtual void ShowReport();

  private:
    void BuildMenu();
    void BuildToolBar();
    void BuildStatusBar();
    // Shortcuts that answer the keys of the greyed commands while another command runs.
    void AddWaitingShortcuts(QAction* action, const QString& caption);
    void RunCommand(const std::string& name);
    void ShowStepDone(const EditStep& step, const char* done);
    // A word in the status bar, right of the panels, where the hints go; `whole` in its tooltip
    // (the text itself for none).
    void ShowHint(const QString& text, const QString& whole = {});
    // After a file was opened or saved: its folder is the one used last.
    void RememberFolderOf(const std::string& path);
    // Open (mode 8, of `path`) and New (mode 16, of `position`) after their dialogs.
    int OpenDocument(int mode, int position, std::string path);
    void UpdateTitle();
    void RebuildRegistry();
    // Whether the user wants the document saved under another name after a refused save.
    bool AskToSaveElsewhere();
    void NotAvailableYet(const char* command);
    // Compares the open document with the file at `path` and shows what differs; `saved` for the
    // document's own file.
    void CompareOpenDocumentWith(const std::string& path, bool saved);
    void tmrTimeTimer();
    void GrowToCaptions();
    TDevices* OpenModel() const;
    TInsDevices* OpenEditor() const;

    std::unique_ptr<QtMessages> own_messages_;
    std::unique_ptr<QtDialogs> own_dialogs_;
    NoPortStatus no_ports_;
    Messages& messages_;
    Dialogs& dialogs_;
    const PortStatus& ports_;

    resources::ResourceStore resources_;
    DeviceRegistry registry_;
    std::unique_ptr<QtDependencyTimer> ins_timer_;
    std::unique_ptr<EditorList> editors_;

    std::map<std::string, QAction*> actions_;
    std::map<std::string, QToolButton*> buttons_;
    QToolBar* tool_bar_ = nullptr;
    QWidget* client_ = nullptr;
    QVBoxLayout* client_layout_ = nullptr;
    QPointer<PropertyGrid> ins_main_;

    QLabel* lbl_process_ = nullptr;
    QProgressBar* pbr_process_ = nullptr;
    QLabel* panels_[5] = {};
    QLabel* lbl_hint_ = nullptr;
    QTimer* tmr_time_ = nullptr;
    std::unique_ptr<StatusProgress> progress_;

    bool command_running_ = false;
    // The component name of the running command.
    std::string running_command_;
    std::vector<QShortcut*> waiting_shortcuts_;
    QString waiting_said_;
    EditHistory history_;
    DocumentMemory memory_;
    std::string application_title_;
    int name_column_width_ = 0;
    bool grow_to_captions_ = true;
    std::string pending_file_;
    // Set while the Exit command closes the window.
    bool exit_requested_ = false;
};

}  // namespace vertanum::app
