#pragma once

#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.hpp"
#include "framework/messages.hpp"
#include "hardware/port_access.hpp"
#include "main_window.hpp"
#include "port_status.hpp"
#include "startup/desktop_window.hpp"

namespace vertanum::app::testing {

// The offscreen platform reports each window it cannot size; the tests' output stays readable
// without it.
void QuietOffscreenWarnings();

// Dialogs answered from a script. An empty script answers Cancel. `during` runs inside the next
// dialog, while the command that showed it is still running.
class ScriptedDialogs : public Dialogs {
  public:
    std::optional<int> PickDevice(QWidget* parent, const DeviceRegistry& registry,
                                  int preselected) override;
    std::optional<std::string> OpenFileName(QWidget* parent, const FileSuggestion& start) override;
    std::optional<std::string> SaveFileName(QWidget* parent, const FileSuggestion& start) override;

    std::deque<std::optional<int>> picks;
    std::deque<std::optional<std::string>> opens;
    std::deque<std::optional<std::string>> saves;
    std::function<void()> during;
    int pick_calls = 0;
    int open_calls = 0;
    int save_calls = 0;
    // Where each dialog was asked to start.
    std::vector<int> preselected;
    std::vector<FileSuggestion> open_starts;
    std::vector<FileSuggestion> save_starts;

  private:
    void RunDuring();
};

class FakePorts : public PortStatus {
  public:
    bool DriverOpened() const override { return opened; }
    int PortCount() const override { return count; }
    bool opened = true;
    int count = 1;
};

// The real main window over recorded message boxes, scripted dialogs, a port layer the test
// sets, and only the factory images built into the program.
struct WindowUnderTest {
    // `firmware_folder`: where the user's own factory images are looked for; empty for none.
    explicit WindowUnderTest(const std::string& firmware_folder = "");
    ~WindowUnderTest();
    TfrmMain& operator*() { return *window; }
    TfrmMain* operator->() { return window.get(); }

    // A path in the test's own folder.
    std::string Path(const std::string& name) const;
    // A new KRV document, open in the window.
    void NewKrv();

    RecordingMessages messages;
    ScriptedDialogs dialogs;
    FakePorts ports;
    std::string built_in_only;
    QTemporaryDir folder;
    std::unique_ptr<TfrmMain> window;
};

// Picks `text` in the pick row `name` as the user does: the row's editor, the item, Enter.
void Pick(WindowUnderTest& w, const std::string& name, const QString& text);

// What a DesktopWindow under test is given: recorded boxes, scripted dialogs, only the built-in
// images, and options that keep its settings and manual in its own folder, on the simulated
// cable.
struct DesktopSandbox {
    DesktopSandbox();
    DesktopSandbox(const DesktopSandbox&) = delete;
    DesktopSandbox& operator=(const DesktopSandbox&) = delete;

    QTemporaryDir dir;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    const std::string built_in_only;
    MainWindowServices services;
    DesktopOptions options;
};

// A port layer of `ports` cables on ports that are not the simulator: the loop-back lines follow
// pins 2 and 3, no chip answers. It counts the SCK edges it is given into `clock_writes`, that
// is whether anything was sent towards a device.
class LoopBackCables : public hardware::PortBackend {
  public:
    LoopBackCables(int ports, int* clock_writes) : ports_(ports), clock_writes_(clock_writes) {}
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::int16_t PortCount() override { return static_cast<std::int16_t>(ports_); }
    void SelectPort(std::uint8_t) override {}
    std::uint16_t BaseAddress() override { return 0x378; }
    void Init() override {}
    void SetPin(std::uint8_t pin, bool level) override;
    bool GetPin(std::uint8_t pin) override;

  private:
    int ports_;
    int* clock_writes_;
    bool open_ = false;
    bool levels_[10] = {};
};

// The registry position of a model named by its Name or class name; throws when none is.
int PositionOf(const std::string& model);

inline const int kKrv = PositionOf("KRV");

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace vertanum::app::testing
