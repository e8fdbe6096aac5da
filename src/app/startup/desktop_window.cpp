#include "startup/desktop_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "about/about_dialog.hpp"
#include "devices/chip_of_model.hpp"
#include "document_texts.hpp"
#include "environment/chip_probe_command.hpp"
#include "environment/port_choice.hpp"
#include "environment/sck_setting.hpp"
#include "environment/select_port_dialog.hpp"
#include "environment/simulator_port.hpp"
#include "environment/window_programming.hpp"
#include "environment/write_question.hpp"
#include "framework/editor/ins_devices.hpp"
#include "hardware/cable_ports.hpp"
#include "hardware/clock.hpp"
#include "hardware/port_access.hpp"
#include "hardware/spi.hpp"
#include "help/help_window.hpp"
#include "journal/journal_dialog.hpp"
#include "journal/programming_journal.hpp"
#include "report/report_preview.hpp"
#include "report/report_table.hpp"
#include "series/series_dialog.hpp"
#include "startup/window_state.hpp"
#include "window_placement.hpp"

namespace vertanum::app {
namespace {

// The boxes and the port status live as long as the program: the window is handed references.
QtMessages& ProgramMessages() {
    static QtMessages messages;
    return messages;
}

BoundPortStatus& ProgramPortStatus() {
    static BoundPortStatus status;
    return status;
}

}  // namespace

bool BoundPortStatus::DriverOpened() const {
    return hardware::IsDriverOpened();
}

int BoundPortStatus::PortCount() const {
    return hardware::GetLPTNumPorts();
}

MainWindowServices DesktopServices(MainWindowServices services) {
    if (!services.messages) services.messages = &ProgramMessages();
    if (!services.ports) services.ports = &ProgramPortStatus();
    return services;
}

DesktopOptions SandboxedSimulatorOptions(const QString& folder) {
    DesktopOptions options;
    options.simulator = true;
    options.settings_file = folder + "/vertanum.conf";
    options.help_folder = folder + "/help";
    options.splash = false;
    options.measure_clock = false;
    options.sound = false;
    return options;
}

DesktopWindow::DesktopWindow(MainWindowServices services, DesktopOptions options, QWidget* parent)
    : TfrmMain(DesktopServices(services), parent),
      options_(std::move(options)),
      messages_(*DesktopServices(services).messages),
      port_status_(&ProgramPortStatus()),
      settings_(options_.settings_file.isEmpty() ? PortSettings::DefaultFile()
                                                 : options_.settings_file),
      help_(options_.help_folder) {
    if (&messages_ == &ProgramMessages()) ProgramMessages().SetParent(this);
    // The work environment: the manual, then the port layer.
    help_.Write();
    if (options_.simulator) {
        BindSimulatedCable(nullptr);
    } else {
        if (options_.port_backend) {
            hardware::LoadPortLibrary(messages_, options_.port_backend);
        } else {
            const std::string cables = settings_.CableFile().toStdString();
            hardware::LoadPortLibrary(messages_,
                                      [cables] { return hardware::MakeCablePorts(cables); });
        }
        if (!hardware::OpenTVicPort()) messages_.Error("Невозможно открыть драйвер LPT порта");
    }
    if (!hardware::IsDriverOpened()) {
        const MessageAnswer answer = messages_.Show(
            {MessageIcon::Warning, "Возможен только режим редактирования.\rПродолжить",
             MessageButtons::OkCancel, MessageAnswer::Ok});
        if (answer == MessageAnswer::Cancel) QTimer::singleShot(0, this, &QWidget::close);
    }
    MenuButtonEn();
    lpt_port_number_ = settings_.LoadLptPort();
    // The window as the user left it last time: its size is the user's, not the map's.
    const WindowState kept = LoadWindowState(settings_.File());
    if (RestoreWindowState(*this, kept)) SetGrowToCaptions(false);
    SetNameColumnWidth(kept.name_column_width);
    SetMemory({kept.last_folder.toStdString(),
               kept.last_model.isEmpty() ? -1 : Registry().Find(kept.last_model.toStdString())});
    BuildSettingsInSight();
    front_end_ = std::make_unique<WindowProgrammingFrontEnd>(this, StatusPanel(2), options_.sound);

    splash_ = std::make_unique<SplashSequence>([this] { tmr_show_main_start_->stop(); });
    tmr_show_main_start_ = new QTimer(this);
    tmr_show_main_start_->setObjectName("tmrShowMainStart");
    tmr_show_main_start_->setInterval(100);
    connect(tmr_show_main_start_, &QTimer::timeout, this, [this] { splash_->Tick(); });
    if (options_.splash) tmr_show_main_start_->start();
    if (options_.measure_clock) StartClockMeasurement();
}

DesktopWindow::~DesktopWindow() {
    tmr_show_main_start_->stop();
    splash_.reset();
    if (clock_thread_.joinable()) clock_thread_.join();
    // The shutdown in its order: editors and models, the port layer, then the manual.
    FormDestroy();
    hardware::CloseTVicPort();
    hardware::UnloadPortLibrary();
    help_.Remove();
}

QString ProcessorClockText(double mhz, QLocale locale) {
    // Fixed with two decimals and no digit grouping, so that it fits its panel.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(mhz, 'f', 2) + " МГц";
}

void DesktopWindow::ShowRows(RowModel& rows) {
    TfrmMain::ShowRows(rows);
    if (splash_) splash_->Dismiss();
}

void DesktopWindow::BringToFront() {
    // Out of the task bar as it went in: a maximized window comes back maximized.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    QApplication::alert(this);
}

void DesktopWindow::closeEvent(QCloseEvent* event) {
    TfrmMain::closeEvent(event);
    if (!event->isAccepted()) return;
    const TDevices* last_model = Registry().At(Memory().model);
    StoreWindowState(settings_.File(),
                     {saveGeometry(), NameColumnWidth(), QString::fromStdString(Memory().folder),
                      last_model ? QString::fromStdString(last_model->ClassName()) : QString()});
    // The manual goes with the main window.
    CloseHelpWindows();
}

void DesktopWindow::BuildSettingsInSight() {
    // Training mode says so wherever the user looks: the title and the status bar.
    if (options_.simulator) {
        SetApplicationTitle(std::string(kApplicationTitle) + " — " + kTrainingMode);
        lbl_simulator_ = new QLabel("Тренажёр", this);
        lbl_simulator_->setObjectName("lblSimulator");
        lbl_simulator_->setToolTip(
            "Режим тренажёра (vertanum --simulator): кабель и микросхема прибора имитируются, "
            "настоящее устройство не записывается.");
        lbl_simulator_->setFrameShape(QFrame::Panel);
        lbl_simulator_->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(lbl_simulator_);
    }
    // A phase set by hand stays in sight, since it outlives the run it was set for.
    lbl_sck_ = new QLabel(this);
    lbl_sck_->setObjectName("lblSck");
    lbl_sck_->setFrameShape(QFrame::Panel);
    lbl_sck_->setFrameShadow(QFrame::Sunken);
    btn_sck_default_ = new QToolButton(this);
    btn_sck_default_->setObjectName("btnSckDefault");
    btn_sck_default_->setText("По умолчанию");
    btn_sck_default_->setToolTip("Вернуть автоматический выбор скорости SCK");
    btn_sck_default_->setAutoRaise(true);
    connect(btn_sck_default_, &QToolButton::clicked, this, [this] {
        StoreSckPhase(settings_.File(), std::nullopt);
        ShowSckSetting();
    });
    statusBar()->addPermanentWidget(lbl_sck_);
    statusBar()->addPermanentWidget(btn_sck_default_);
    ShowSckSetting();
}

void DesktopWindow::ShowSckSetting() {
    const std::optional<double> phase = LoadSckPhase(settings_.File());
    lbl_sck_->setVisible(phase.has_value());
    btn_sck_default_->setVisible(phase.has_value());
    if (!phase) return;
    lbl_sck_->setText("SCK " + SckPhaseText(*phase) + " мкс");
    lbl_sck_->setToolTip(
        "Полупериод SCK задан вручную (Настройка → Скорость SCK) и действует при каждом "
        "программировании, без замедления. Слишком короткий для микросхемы — и связь с ней "
        "не установится.");
}

void DesktopWindow::StartClockMeasurement() {
    hardware::Clock& clock =
        options_.processor_clock ? *options_.processor_clock : hardware::SystemClock();
    // The monotonic clock's nanoseconds are no processor's cycles: "xxx МГц" stays.
    if (!clock.CountsProcessorCycles()) return;
    // The measurement takes 1.5 s; the window appears and works meanwhile. It is the one
    // measurement of this program run: the programming runs use its result.
    QPointer<QLabel> panel = StatusPanel(3);
    clock_thread_ = std::thread([panel, &clock] {
        const double mhz = clock.Calibrate();
        QMetaObject::invokeMethod(
            qApp,
            [panel, mhz] {
                if (panel) panel->setText(ProcessorClockText(mhz));
            },
            Qt::QueuedConnection);
    });
}

int DesktopWindow::ShowPortDialog() {
    TDevices* model = Registry().At(IsOpened());
    // Training mode: the simulated cable carries the open document's chip, and says so.
    if (options_.simulator) BindSimulatedCable(model);
    TfrmSelectPort dialog(lpt_port_number_, settings_, this);
    if (options_.simulator) {
        const std::optional<hardware::ChipType> chip = model ? ChipOfModel(*model) : std::nullopt;
        dialog.ShowSimulatedCable(
            chip ? QString::fromStdString(hardware::ChipName(*chip)) : QString(),
            model ? QString::fromStdString(model->Caption) : QString());
    }
    FitIntoScreen(dialog, this);
    if (options_.answer_port_dialog && options_.answer_port_dialog(dialog)) return dialog.result();
    return dialog.exec();
}

void DesktopWindow::LPTSetting() {
    ShowPortDialog();
}

int DesktopWindow::PortForCable(TDevices* model, int port) {
    if (options_.simulator) BindSimulatedCable(model);
    // The chosen cable wherever it stands now among the ports plugged in.
    if (!options_.simulator) port = CurrentPortNumber(settings_.LoadPortKey(), port);
    if (PortDialogComesFirst(port, hardware::GetLPTNumPorts())) {
        if (ShowPortDialog() != QDialog::Accepted) return 0;
        port = lpt_port_number_;
        // OK on an empty list stores 0, which names no port: nothing to program through.
        if (PortDialogComesFirst(port, hardware::GetLPTNumPorts())) return 0;
    }
    return port;
}

void DesktopWindow::ProbeChip(int position, int port) {
    TDevices* model = Registry().At(position);
    if (!model) return;
    port = PortForCable(model, port);
    if (port == 0) return;
    const hardware::ScopedSckPhase phase(LoadSckPhase(settings_.File()));
    ProbeChipOnPort(*model, static_cast<std::uint16_t>(port), Progress(), messages_);
}

void DesktopWindow::ProgramSeries(int position, int port) {
    TDevices* model = Registry().At(position);
    TInsDevices* editor = Editors().At(position);
    if (!model || !editor || !editor->Rows()) return;
    port = PortForCable(model, port);
    if (port == 0) return;
    const hardware::ScopedSckPhase phase(LoadSckPhase(settings_.File()));
    // The series gives the document each device's value and puts it back at the end: nobody
    // edits it meanwhile.
    const QPointer<PropertyGrid> grid = insMain();
    if (grid) grid->setEnabled(false);
    const auto restore = qScopeGuard([grid] {
        if (grid) grid->setEnabled(true);
    });
    SeriesTools tools;
    tools.editor = editor;
    tools.model = model;
    tools.port = static_cast<std::uint16_t>(port);
    tools.progress = &Progress();
    tools.messages = &messages_;
    // Every device's run is kept in the journal under this document.
    front_end_->SetJournalling(model->HasFile() ? model->FileName : std::string(), &messages_);
    tools.front_end = front_end_.get();
    SeriesDialog dialog(std::move(tools), this);
    if (options_.answer_series_dialog && options_.answer_series_dialog(dialog)) return;
    dialog.exec();
}

void DesktopWindow::ShowJournal() {
    TfrmJournal dialog(journal::ProgrammingJournal::DefaultPath(), this);
    FitIntoScreen(dialog, this);
    if (options_.answer_journal) {
        options_.answer_journal(dialog);
        return;
    }
    dialog.exec();
}

void DesktopWindow::SckSetting() {
    AskSckPhase(this, settings_.File(), messages_, options_.answer_sck_dialog);
    ShowSckSetting();
}

void DesktopWindow::devProgramming(int position, int port) {
    TDevices* model = Registry().At(position);
    if (!model) return;
    port = PortForCable(model, port);
    if (port == 0) return;
    // Nothing is written by reflex: one question names what goes where, and No is its default.
    const bool simulated = hardware::PortIsSimulated();
    const bool stand_in = WritesStandIn(*model, simulated);
    const std::string cable = CableForQuestion(*model, static_cast<std::uint16_t>(port), simulated);
    if (messages_.Show(WriteQuestion(*model, cable, stand_in)) != MessageAnswer::Yes) return;
    // The phase chosen in the settings holds for the whole run, as --sck does.
    const hardware::ScopedSckPhase phase(LoadSckPhase(settings_.File()));
    // The run reads the document's images while it lets the window paint: the parameters stay
    // as they are until it ends, however it ends.
    const QPointer<PropertyGrid> grid = insMain();
    if (grid) grid->setEnabled(false);
    const auto restore = qScopeGuard([grid] {
        if (grid) grid->setEnabled(true);
    });
    RunMessages run_messages(messages_, *model, stand_in, simulated);
    // The time panel counts this run from zero while it goes.
    front_end_->SetJournalling(model->HasFile() ? model->FileName : std::string(), &messages_);
    front_end_->BeginRun();
    const auto end_run = qScopeGuard([this] {
        front_end_->EndRun();
        StatusDisplay().OfferStop({});
    });

    // «Прервать» asks first; the run takes the stop at its next instruction and says what the
    // device is left with.
    StatusDisplay().OfferStop([this] {
        if (messages_.Show(hardware::StopRunQuestion()) != MessageAnswer::Yes) return;
        StatusDisplay().OfferStop({});
        hardware::RequestRunStop();
    });
    hardware::ProgrammingRun(*model, Progress(), static_cast<std::uint16_t>(port), run_messages,
                             *front_end_);
}

void DesktopWindow::ShowAbout() {
    // Beside a programming run the box must not hold the run up until it is closed.
    if (CommandRunning()) {
        ShowAboutWindow(this, [this] { ShowManual(); });
        return;
    }
    ShowAboutDialog(this, [this] { ShowManual(); });
}

void DesktopWindow::ShowManual() {
    ShowHelpWindow(help_.Path());
}

void DesktopWindow::ShowReport() {
    TDevices* model = Registry().At(IsOpened());
    TInsDevices* editor = Editors().At(IsOpened());
    if (!model || !editor || !editor->Rows()) return;
    // Every category open first, so that the grid shows what the report prints.
    if (PropertyGrid* grid = insMain()) grid->expandAll();
    ReportTable table;
    FillReportTable(*editor->Rows(), table);
    std::string type_pribor;
    fstReportGetValue("TypePribor", type_pribor);
    TfrmPreview preview(MakeReportDocument(table, type_pribor, std::chrono::system_clock::now()),
                        this);
    if (model->HasFile()) preview.SetProtectedFile(QString::fromStdString(model->FileName));
    // Exports go beside the document, under its name (a new one: the model's caption).
    FileSuggestion beside = SaveSuggestion();
    beside.name =
        beside.name.empty()
            ? model->Caption
            : QFileInfo(QString::fromStdString(beside.name)).completeBaseName().toStdString();
    preview.SetExportSuggestion(beside);
    FitIntoScreen(preview, this);
    if (options_.answer_preview) {
        options_.answer_preview(preview);
        return;
    }
    preview.exec();
}

}  // namespace vertanum::app
