#include "main_window.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "command_table.hpp"
#include "document_texts.hpp"
#include "edit_mask.hpp"
#include "framework/editor/ins_devices.hpp"
#include "hardware/programming_frame.hpp"
#include "hardware/spi.hpp"
#include "window_placement.hpp"

// Outside any namespace, as the resource compiler's initialiser is.
static void InitAppResources() {
    Q_INIT_RESOURCE(app);
}

namespace vertanum::app {
namespace {

constexpr int kPanelWidths[5] = {300, 69, 50, 80, 50};
constexpr int kProgressLeft = 120;
constexpr int kProgressWidth = kPanelWidths[0] - kProgressLeft - 1;

Messages& MessagesOf(const MainWindowServices& s, std::unique_ptr<QtMessages>& own) {
    if (s.messages) return *s.messages;
    own = std::make_unique<QtMessages>();
    return *own;
}

Dialogs& DialogsOf(const MainWindowServices& s, std::unique_ptr<QtDialogs>& own) {
    if (s.dialogs) return *s.dialogs;
    own = std::make_unique<QtDialogs>();
    return *own;
}

QIcon CommandIcon(std::string_view name) {
    return QIcon(":/icons/" + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                 ".png");
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TfrmMain::TfrmMain(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      messages_(MessagesOf(services, own_messages_)),
      dialogs_(DialogsOf(services, own_dialogs_)),
      ports_(services.ports ? *services.ports : no_ports_),
      resources_(services.firmware_folder ? *services.firmware_folder
                                          : resources::ResourceStore::DefaultUserFolder()),
      registry_(DeviceContext{&messages_, &resources_}),
      application_title_(kApplicationTitle) {
    InitAppResources();
    if (own_messages_) own_messages_->SetParent(this);
    setObjectName("frmMain");
    setWindowTitle(Text(application_title_));
    // Roomy at a first start, and wholly on the screen; the user's own size, where one was kept,
    // comes later.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        setGeometry(FitIntoArea(FirstStartSize(available), ExpectedFrameMargins(*this),
                                available.center(), available));
    }

    client_ = new QWidget(this);
    client_layout_ = new QVBoxLayout(client_);
    client_layout_->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(client_);

    // The progress display in the first panel, at rest.
    BuildStatusBar();
    progress_->SetStatus("  ");
    progress_->SetPosition(0);
    progress_->ShowPercentage(false);
    panels_[2]->setText("00:00");

    // The models, then their editors in the same order; the rules run on tmrInsAction.
    registry_.BuildDeviceRegistry();
    ins_timer_ = std::make_unique<QtDependencyTimer>([this]() -> RowModel* {
        TInsDevices* editor = OpenEditor();
        return editor ? editor->Rows() : nullptr;
    });
    editors_ = std::make_unique<EditorList>(ins_timer_.get());

    BuildMenu();
    BuildToolBar();
    MenuButtonEn();
    // At its smallest the window still has room for the five panels side by side, with the
    // bar's spacing between them and its size grip at the end.
    int panels = 0;
    for (const QLabel* panel : panels_) panels += panel->width() + 8;
    setMinimumWidth(panels + statusBar()->style()->pixelMetric(QStyle::PM_SizeGripSize) + 16);

    lpt_port_number_ = -1;

    tmr_time_ = new QTimer(this);
    tmr_time_->setObjectName("tmrTime");
    tmr_time_->setInterval(1000);
    connect(tmr_time_, &QTimer::timeout, this, &TfrmMain::tmrTimeTimer);
    tmr_time_->start();
    tmrTimeTimer();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

void TfrmMain::FormDestroy() {
    // The grid follows the rows of the open editor, so it goes first; then the editors, then
    // the models they edit.
    delete ins_main_.data();
    editors_.reset();
    registry_.FreeDeviceRegistry();
    ins_timer_.reset();
}

void TfrmMain::BuildMenu() {
    for (const MenuSpec& entry : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(Text(entry.caption));
        QAction* top = menu->menuAction();
        top->setObjectName(Text(entry.name));
        actions_[std::string(entry.name)] = top;
        // Opening a menu commits a pending edit and refreshes the enabling of its items.
        connect(menu, &QMenu::aboutToShow, this, [this, top] { OnClickMainMenuEvent(top); });
        for (const MenuItemSpec& item : entry.items) {
            QAction* action = menu->addAction(item.icon.empty() ? QIcon() : CommandIcon(item.icon),
                                              Text(item.caption));
            action->setObjectName(Text(item.name));
            // The hint shows in the status bar while the pointer rests on the item, as in any
            // menu; a tooltip repeating the caption would cover the next item.
            if (!item.hint.empty()) action->setStatusTip(Text(item.hint));
            if (!item.shortcut.empty()) {
                action->setShortcuts(QKeySequence::listFromString(Text(item.shortcut)));
                AddWaitingShortcuts(action, Text(CaptionWithoutMnemonic(item.caption)));
            }
            connect(action, &QAction::triggered, this,
                    [this, action] { OnClickMainMenuEvent(action); });
            actions_[std::string(item.name)] = action;
            if (item.separator_after) menu->addSeparator();
        }
    }
}

void TfrmMain::AddWaitingShortcuts(QAction* action, const QString& caption) {
    // A greyed command's keys would do nothing at all while another command runs; these answer
    // them instead, and only then. The manual and the about box run beside a command anyway.
    if (RunsBesideOthers(action->objectName().toStdString())) return;
    for (const QKeySequence& keys : action->shortcuts()) {
        auto* waiting = new QShortcut(keys, this);
        waiting->setEnabled(false);
        connect(waiting, &QShortcut::activated, this, [this, caption] { SayWhyItWaits(caption); });
        waiting_shortcuts_.push_back(waiting);
    }
}

void TfrmMain::BuildToolBar() {
    tool_bar_ = addToolBar(QString());
    tool_bar_->setObjectName("tbMain");
    tool_bar_->setMovable(false);
    tool_bar_->setFloatable(false);
    tool_bar_->setIconSize(QSize(32, 32));
    tool_bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tool_bar_->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolButtonSpec& tool : MainToolBar()) {
        if (tool.name.empty()) {
            tool_bar_->addSeparator();
            continue;
        }
        auto* action = new QAction(CommandIcon(tool.icon), Text(tool.caption), tool_bar_);
        action->setObjectName(Text(tool.name));
        action->setToolTip(Text(tool.hint));
        action->setStatusTip(Text(tool.hint));
        tool_bar_->addAction(action);
        auto* button = qobject_cast<QToolButton*>(tool_bar_->widgetForAction(action));
        if (button) {
            button->setObjectName(Text(tool.name));
            button->setFixedSize(39, 38);
            button->setAutoRaise(true);
            buttons_[std::string(tool.name)] = button;
        }
        connect(action, &QAction::triggered, this,
                [this, action] { OnClickMainMenuEvent(action); });
        actions_[std::string(tool.name)] = action;
    }
}

void TfrmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);

    auto* first = new QLabel(bar);
    first->setObjectName("pnlStatus0");
    first->setFrameShape(QFrame::Panel);
    first->setFrameShadow(QFrame::Sunken);
    first->setMinimumHeight(24);
    panels_[0] = first;
    bar->addWidget(first);

    lbl_process_ = new QLabel(first);
    lbl_process_->setObjectName("lblProcess");
    // The label is as wide as its longest text in this font, so no phase of a run is cut; the
    // bar keeps its width to its right.
    // What it says: loading, the phases of a run and the port-free countdown.
    const QString texts[] = {kLoadingParametersStatus, hardware::kProgrammingStatus,
                             hardware::kVerifyingStatus,
                             QString(hardware::kPortFreeWaitLabel) + "99"};
    int label_width = kProgressLeft - 2;
    for (const QString& text : texts) {
        label_width =
            std::max(label_width, lbl_process_->fontMetrics().horizontalAdvance(text) + 8);
    }
    const int progress_left = 2 + label_width;
    const int first_width = progress_left + kProgressWidth + 1;
    first->setFixedWidth(first_width);
    lbl_process_->setGeometry(2, 3, label_width, 18);

    pbr_process_ = new QProgressBar(first);
    pbr_process_->setObjectName("pbrProcess");
    pbr_process_->setRange(0, 100);
    pbr_process_->setGeometry(progress_left, 3, kProgressWidth, 18);
    pbr_process_->setAlignment(Qt::AlignCenter);
    pbr_process_->setStyleSheet(
        "QProgressBar { border: 1px solid #808080; background: white; color: black; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
        "stop:0 #000080, stop:1 #ffffff); }");
    lbl_process_->raise();

    // Beside the progress, only while a run may be stopped.
    auto* stop = new QToolButton(bar);
    stop->setObjectName("btnStopRun");
    stop->setText("Прервать");
    stop->setToolTip("Прервать выполняемую операцию");
    bar->addWidget(stop);

    for (int panel = 1; panel < 5; ++panel) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString("pnlStatus%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (panel != 4) label->setAlignment(Qt::AlignCenter);
        panels_[panel] = label;
        bar->addWidget(label);
    }
    panels_[3]->setText("xxx МГц");
    // Each panel is at least its width and wide enough for its text in this font.
    const QString widest[5] = {{}, "00:00:00", "00:00", "00000,00 МГц", {}};
    for (int panel = 1; panel < 5; ++panel) {
        const int text = widest[panel].isEmpty()
                             ? 0
                             : panels_[panel]->fontMetrics().horizontalAdvance(widest[panel]) + 10;
        panels_[panel]->setFixedWidth(std::max(kPanelWidths[panel], text));
    }
    progress_ = std::make_unique<StatusProgress>(lbl_process_, pbr_process_, stop);

    // The hints take the rest of the bar; the panels, and the progress of a run, stay in view.
    lbl_hint_ = new QLabel(bar);
    lbl_hint_->setObjectName("lblHint");
    lbl_hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(lbl_hint_, 1);
}

bool TfrmMain::event(QEvent* event) {
    // A hint goes into its own place instead of over the panels, as QStatusBar would do it.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::ShowHint(const QString& text, const QString& whole) {
    if (!lbl_hint_) return;
    lbl_hint_->setText(text);
    // Where the window is too narrow for the whole text, the pointer on it shows it all.
    lbl_hint_->setToolTip(whole.isEmpty() ? text : whole);
}

QAction* TfrmMain::Action(const std::string& name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

QToolButton* TfrmMain::Button(const std::string& name) const {
    const auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

QLabel* TfrmMain::StatusPanel(int panel) const {
    return panel >= 0 && panel < 5 ? panels_[panel] : nullptr;
}

void TfrmMain::tmrTimeTimer() {
    panels_[1]->setText(QTime::currentTime().toString("hh:mm:ss"));
}

TDevices* TfrmMain::OpenModel() const {
    return registry_.At(registry_.IsOpened());
}

TInsDevices* TfrmMain::OpenEditor() const {
    return editors_ ? editors_->At(registry_.IsOpened()) : nullptr;
}

void TfrmMain::SetEnabled(bool enabled) {
    setEnabled(enabled);
}

void TfrmMain::Repaint() {
    repaint();
}

int TfrmMain::NameColumnWidth() const {
    return ins_main_ ? ins_main_->NameColumnWidth() : name_column_width_;
}

void TfrmMain::SetNameColumnWidth(int width) {
    name_column_width_ = std::max(0, width);
    if (ins_main_) ins_main_->SetNameColumnWidth(name_column_width_);
}

void TfrmMain::ShowRows(RowModel& rows) {
    name_column_width_ = NameColumnWidth();
    delete ins_main_.data();
    ins_main_ = new PropertyGrid(*this, messages_, client_);
    ins_main_->SetNameColumnWidth(name_column_width_);
    client_layout_->addWidget(ins_main_);
    ins_main_->SetRows(&rows);
    ins_main_->show();
    ins_main_->setFocus(Qt::OtherFocusReason);
    GrowToCaptions();
}

void TfrmMain::GrowToCaptions() {
    if (!grow_to_captions_ || !ins_main_ || isMaximized() || isFullScreen()) return;
    const QScreen* shown_on = screen();
    if (!shown_on) return;
    // The names take half the grid, so the grid needs twice the widest caption; the grid fills
    // the window's width but for its scroll bar.
    const int names = ins_main_->CaptionsWidth();
    const int wanted = 2 * std::max(names, name_column_width_) +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    if (wanted <= width()) return;
    const QRect available = shown_on->availableGeometry();
    const QRect placed = FitIntoArea(QSize(wanted, height()), ExpectedFrameMargins(*this),
                                     frameGeometry().center(), available);
    setGeometry(placed);
}

void TfrmMain::RemoveRows(RowModel&) {
    if (!ins_main_) return;
    name_column_width_ = ins_main_->NameColumnWidth();
    ins_main_->CancelEdit();
    ins_main_->SetRows(nullptr);
    delete ins_main_.data();
}

EditOutcome TfrmMain::insMainEditValidate(const Row& row, const std::string& text) {
    TDevices* model = OpenModel();
    TInsDevices* editor = OpenEditor();
    if (!model || !editor) return {false, "Нет открытого документа."};
    EditOutcome outcome = history_.Post(*editor, *model, row, text);
    if (!outcome.accepted && row.Kind() == RowKind::Mask) {
        outcome.message = WithMaskDetail(std::move(outcome.message), row.EditMask());
    }
    MenuButtonEn();
    return outcome;
}

void TfrmMain::insMainToggleClick(const Row& row, const std::string& text) {
    TDevices* model = OpenModel();
    TInsDevices* editor = OpenEditor();
    if (!model || !editor) return;
    // The maps take every toggle; one that fails all the same keeps its state and says so.
    const EditOutcome outcome = history_.Post(*editor, *model, row, text);
    if (!outcome.accepted) messages_.Error(outcome.message);
    MenuButtonEn();
}

void TfrmMain::insMainEditChange() {
    if (TDevices* model = OpenModel()) model->Modified = true;
    MenuButtonEn();
}

bool TfrmMain::fstReportGetValue(const std::string& name, std::string& value) const {
    const TDevices* model = OpenModel();
    if (name != "TypePribor" || !model) return false;
    value = model->Caption;
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A running command (a programming run, a dialog) still needs the window and its document;
    // only the Exit command closes it from inside a command.
    if (command_running_ && !exit_requested_) {
        SayWhyItWaits({});
        event->ignore();
        return;
    }
    if (ins_main_ && !ins_main_->CommitEdit()) {
        event->ignore();
        return;
    }
    if (devClose() < 0) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace vertanum::app
