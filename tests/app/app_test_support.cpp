#include "app_test_support.hpp"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/device_registry.hpp"
#include "resources/resource_store.hpp"

namespace vertanum::app::testing {
namespace {

void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains("propagateSizeHints") || message.contains("XDG_RUNTIME_DIR")) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

template <typename T>
std::optional<T> Next(std::deque<std::optional<T>>& script) {
    if (script.empty()) return std::nullopt;
    std::optional<T> answer = script.front();
    script.pop_front();
    return answer;
}

}  // namespace

int PositionOf(const std::string& model) {
    RecordingMessages messages;
    resources::ResourceStore resources("");
    DeviceRegistry registry(DeviceContext{&messages, &resources});
    registry.BuildDeviceRegistry();
    const int position = registry.Find(model);
    if (position < 0) throw std::runtime_error("no model " + model);
    return position;
}

void QuietOffscreenWarnings() {
    qInstallMessageHandler(QuietHandler);
}

void ScriptedDialogs::RunDuring() {
    if (!during) return;
    auto run = std::move(during);
    during = nullptr;
    run();
}

std::optional<int> ScriptedDialogs::PickDevice(QWidget*, const DeviceRegistry&,
                                               int preselected_model) {
    ++pick_calls;
    preselected.push_back(preselected_model);
    RunDuring();
    return Next(picks);
}

std::optional<std::string> ScriptedDialogs::OpenFileName(QWidget*, const FileSuggestion& start) {
    ++open_calls;
    open_starts.push_back(start);
    RunDuring();
    return Next(opens);
}

std::optional<std::string> ScriptedDialogs::SaveFileName(QWidget*, const FileSuggestion& start) {
    ++save_calls;
    save_starts.push_back(start);
    RunDuring();
    return Next(saves);
}

WindowUnderTest::WindowUnderTest(const std::string& firmware_folder)
    : built_in_only(firmware_folder) {
    MainWindowServices services;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.ports = &ports;
    services.firmware_folder = &built_in_only;
    window = std::make_unique<TfrmMain>(services);
    window->show();
    QApplication::setActiveWindow(window.get());
    (void)QTest::qWaitForWindowExposed(window.get());
}

WindowUnderTest::~WindowUnderTest() {
    // Whatever is still open goes without a prompt.
    if (window->IsOpened() >= 0) window->Registry().At(window->IsOpened())->Modified = false;
    window.reset();
}

std::string WindowUnderTest::Path(const std::string& name) const {
    return folder.filePath(QString::fromStdString(name)).toStdString();
}

void WindowUnderTest::NewKrv() {
    dialogs.picks.push_back(kKrv);
    window->OnClickMainMenuEvent(window->Action("mnuNew"));
}

DesktopSandbox::DesktopSandbox() {
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.firmware_folder = &built_in_only;
    options = SandboxedSimulatorOptions(dir.path());
}

void Pick(WindowUnderTest& w, const std::string& name, const QString& text) {
    QVERIFY(w->insMain()->EditRow(name));
    auto* box = qobject_cast<QComboBox*>(w->insMain()->InPlaceEditor());
    QVERIFY(box);
    box->setCurrentIndex(box->findText(text));
    QVERIFY(w->insMain()->CommitEdit());
}

void LoopBackCables::SetPin(std::uint8_t pin, bool level) {
    if (pin == hardware::kPinSck && clock_writes_) ++*clock_writes_;
    if (pin >= 2 && pin <= 9) levels_[pin] = level;
}

bool LoopBackCables::GetPin(std::uint8_t pin) {
    if (pin == hardware::kPinLoopSense1) return levels_[2];
    if (pin == hardware::kPinLoopSense2) return levels_[3];
    return pin <= 9 ? levels_[pin] : true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace vertanum::app::testing
