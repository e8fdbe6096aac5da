// vertanum-cli program --series: one document into many devices, each with its own value of one
// row (a module's address), one device after another on the same cable.
#include "commands_series.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "devices/chip_of_model.hpp"
#include "hardware/port_access.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::cli {

namespace {

using namespace hardware;

// Shared with the signal handler: lock-free atomics only.
std::atomic<bool> g_stop_asked{false};
struct sigaction g_interrupt_before {};

constexpr char kStopNotice[] =
    "\nСерия закончится после устройства на кабеле; второй Ctrl+C прервёт её сразу.\n";

// Nothing but async-signal-safe calls here. The second interrupt is handed to whatever was there
// before (the port layer gives the cable back first), re-raised once this handler returns.
void AskToStop(int signal_number) {
    if (!g_stop_asked.exchange(true)) {
        const int saved_errno = errno;
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, kStopNotice, sizeof kStopNotice - 1);
        errno = saved_errno;
        return;
    }
    ::sigaction(signal_number, &g_interrupt_before, nullptr);
    ::raise(signal_number);
}

// Ctrl+C asks the series to stop while it runs; what was there before comes back after it.
class StopOnInterrupt {
  public:
    StopOnInterrupt() {
        g_stop_asked.store(false);
        struct sigaction action {};
        action.sa_handler = AskToStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed_ = ::sigaction(SIGINT, &action, &g_interrupt_before) == 0 &&
                     g_interrupt_before.sa_handler != SIG_IGN;
        // An interrupt the process was told to ignore stays ignored.
        if (!installed_) ::sigaction(SIGINT, &g_interrupt_before, nullptr);
    }
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;
    ~StopOnInterrupt() {
        if (installed_) ::sigaction(SIGINT, &g_interrupt_before, nullptr);
    }

  private:
    bool installed_ = false;
};

void TellDevice(const SeriesDevice& device, std::size_t count, const std::string& row_name) {
    std::cout << SeriesDeviceLine(device, count, row_name) << std::endl;
    if (device.outcome != RunOutcome::Success && !device.message.empty()) {
        std::string lines = MessageLines(device.message);
        for (std::size_t at = lines.find('\n'); at != std::string::npos;
             at = lines.find('\n', at + 3)) {
            lines.insert(at + 1, "  ");
        }
        std::cerr << "  " << lines << "\n";
    }
}

// What each simulated device now holds in the series' row, read from its chip as a document
// would read it: the trainee (and a test) sees every device's own value.
void TellSimulatedDevices(EditorSession& session, const std::string& row_name) {
    auto* cable = dynamic_cast<SimulatedCable*>(BoundPortBackend());
    if (cable == nullptr || cable->Series() == nullptr) return;
    const auto& devices = cable->Series()->Devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::string value =
            SeriesValueInChip(*session.editor, session.Model(), *devices[i], row_name);
        std::cout << "имитация: устройство " << i + 1 << " хранит " << ShownValue(row_name) << "="
                  << ShownValue(value) << "\n";
    }
}

}  // namespace

std::optional<SeriesCall> SeriesCallOf(const Arguments& args, int* exit_code) {
    const auto plan_text = args.value("--series");
    const auto on_failure = args.value("--on-failure");
    if (!plan_text) {
        if (on_failure)
            *exit_code = UsageError("program: --on-failure действует только с --series");
        return std::nullopt;
    }
    SeriesCall call;
    std::string error;
    const auto plan = ParseSeriesPlan(*plan_text, error);
    if (!plan) {
        *exit_code = UsageError("program: --series: " + error);
        return std::nullopt;
    }
    call.plan = *plan;
    if (on_failure == "skip") {
        call.on_failure = SeriesOnFailure::Skip;
    } else if (on_failure && *on_failure != "stop") {
        *exit_code =
            UsageError("program: --on-failure ждёт stop или skip: " + ShownValue(*on_failure));
        return std::nullopt;
    }
    if (args.value("--trace")) {
        *exit_code = UsageError("program: --trace пишет трассу одного прогона, не серии");
        return std::nullopt;
    }
    return call;
}

int RunSeriesOnBoundPort(EditorSession& session, std::uint16_t port, const SeriesCall& call,
                         ProgressDisplay& progress, Messages& messages,
                         ProgrammingFrontEnd& front_end) {
    if (IsDriverOpened() && port > GetLPTNumPorts()) {
        std::cerr << "vertanum-cli: порт " << port << " не найден (портов: " << GetLPTNumPorts()
                  << ")\n";
        return kExitFailed;
    }
    const StopOnInterrupt stop_on_interrupt;
    SeriesRequest request;
    request.editor = session.editor;
    request.model = &session.Model();
    request.chip = ChipOfModel(session.Model());
    request.port = port;
    request.plan = call.plan;
    request.on_failure = call.on_failure;
    SeriesHooks hooks;
    hooks.device_done = [&](const SeriesDevice& device) {
        TellDevice(device, call.plan.Count(), call.plan.row_name);
    };
    hooks.stop_requested = [] { return g_stop_asked.load(); };
    const SeriesResult result = RunDeviceSeries(request, progress, messages, front_end, hooks);
    if (result.end == SeriesEnd::Refused) return kExitFailed;
    std::cout << "\n";
    for (const std::string& line : SeriesTableLines(result)) std::cout << line << "\n";
    std::cout << MessageLines(SeriesSummaryText(result)) << "\n";
    TellSimulatedDevices(session, call.plan.row_name);
    return result.AllSucceeded() ? kExitOk : kExitFailed;
}

}  // namespace vertanum::cli
