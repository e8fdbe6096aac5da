#pragma once

#include <QLocale>
#include <QPointer>
#include <memory>
#include <thread>

#include "environment/help_file.hpp"
#include "environment/port_settings.hpp"
#include "hardware/port_access.hpp"
#include "main_window.hpp"
#include "port_status.hpp"
#include "splash/splash_window.hpp"

class QTimer;

namespace vertanum::hardware {
class Clock;
}

namespace vertanum::app {

class SckDialog;
class SeriesDialog;
class TfrmSelectPort;
class WindowProgrammingFrontEnd;

// The port layer as the enabling rules see it.
class BoundPortStatus : public PortStatus {
  public:
    bool DriverOpened() const override;
    int PortCount() const override;
};

struct DesktopOptions {
    // Offers the simulated cable, with the chip of the open document's model, as the only port.
    bool simulator = false;
    // The port layer when not simulating; empty: the machine's parallel ports (ppdev).
    hardware::PortBackendFactory port_backend;
    // Where LptPort is kept; empty: the user's settings file.
    QString settings_file;
    // Where the manual is written out; empty: a folder of this process in the runtime folder.
    QString help_folder;
    bool splash = true;
    bool measure_clock = true;
    // The clock whose rate the processor-clock panel shows; nullptr: the one the delays use.
    // A clock that does not count processor cycles has no processor clock to show.
    hardware::Clock* processor_clock = nullptr;
    bool sound = true;
    // The port dialog's answer for tests: called with the dialog before it is shown; returning
    // true means the test has answered it.
    std::function<bool(TfrmSelectPort&)> answer_port_dialog;
    // The preview for tests: called instead of showing it modally.
    std::function<void(QDialog&)> answer_preview;
    // The journal's window for tests: called instead of showing it modally.
    std::function<void(QDialog&)> answer_journal;
    // The SCK dialog's answer for tests, as answer_port_dialog.
    std::function<bool(SckDialog&)> answer_sck_dialog;
    // The series dialog for tests, as answer_port_dialog.
    std::function<bool(SeriesDialog&)> answer_series_dialog;
};

// A window on the simulated cable that leaves the user's things alone: its settings and manual
// in `folder`, no splash, no clock measurement, no sound. For pictures and tests.
DesktopOptions SandboxedSimulatorOptions(const QString& folder);

// The main window with everything around it: the work environment (manual, port layer, stored
// port), the splash sequence, the processor clock, and the commands Start, port dialog, report,
// about and help.
class DesktopWindow : public TfrmMain {
    Q_OBJECT

  public:
    DesktopWindow(MainWindowServices services, DesktopOptions options, QWidget* parent = nullptr);
    ~DesktopWindow() override;

    int LptPortNumber() const { return lpt_port_number_; }
    const HelpFile& Help() const { return help_; }
    SplashSequence& Splash() { return *splash_; }
    QTimer* tmrShowMainStart() const { return tmr_show_main_start_; }
    WindowProgrammingFrontEnd& FrontEnd() { return *front_end_; }
    // The commands, public so that they can be run as the dispatcher runs them.
    void devProgramming(int position, int port) override;
    void ProbeChip(int position, int port) override;
    void ProgramSeries(int position, int port) override;
    void ShowJournal() override;
    void LPTSetting() override;
    void SckSetting() override;
    void ShowAbout() override;
    void ShowManual() override;
    void ShowReport() override;
    // A document opening sends the splash panel away: it would stand over the values.
    void ShowRows(RowModel& rows) override;

    // A second start asked for this window: shown, raised and given the keyboard (or, where the
    // window manager keeps the keyboard where it is, marked as wanting attention).
    void BringToFront();

    // The status bar's word on an SCK phase set by hand (hidden while it is automatic) and its
    // «По умолчанию», which brings the automatic choice back.
    QLabel* lblSck() const { return lbl_sck_; }
    QToolButton* btnSckDefault() const { return btn_sck_default_; }
    // Training mode's mark in the status bar; nullptr outside it.
    QLabel* lblSimulator() const { return lbl_simulator_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    int ShowPortDialog();
    // The port a command on the cable uses: the chosen cable where it stands now, after the
    // port dialog when none is chosen; 0 when the user gave none.
    int PortForCable(TDevices* model, int port);
    void StartClockMeasurement();
    void BuildSettingsInSight();
    void ShowSckSetting();

    DesktopOptions options_;
    Messages& messages_;
    BoundPortStatus* port_status_;
    PortSettings settings_;
    HelpFile help_;
    std::unique_ptr<SplashSequence> splash_;
    QTimer* tmr_show_main_start_ = nullptr;
    std::unique_ptr<WindowProgrammingFrontEnd> front_end_;
    std::thread clock_thread_;
    QLabel* lbl_sck_ = nullptr;
    QToolButton* btn_sck_default_ = nullptr;
    QLabel* lbl_simulator_ = nullptr;
};

// The processor clock panel's text: "2596,14 МГц" (the locale's decimal separator).
QString ProcessorClockText(double mhz, QLocale locale = QLocale());

// Makes the services that DesktopWindow passes to TfrmMain: the window's message boxes and the
// port layer's status are kept alive for the program's lifetime.
MainWindowServices DesktopServices(MainWindowServices services);

}  // namespace vertanum::app
