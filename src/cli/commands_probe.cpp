// vertanum-cli probe: which chip is on the cable, at what speed it answers, its signature, fuse
// and lock bytes, and whether it is the chip of the document's model. Nothing is written.
#include <iostream>
#include <optional>

#include "cli_commands.hpp"
#include "cli_editing.hpp"
#include "cli_support.hpp"
#include "devices/chip_of_model.hpp"
#include "framework/progress_display.hpp"
#include "hardware/cable_ports.hpp"
#include "hardware/chip_probe.hpp"
#include "hardware/port_access.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "sck_option.hpp"
#include "simulator_options.hpp"

namespace vertanum::cli {

const char* const kProbeUsage =
    "Использование: vertanum-cli probe (FILE | --new MODEL) --port ПОРТ [--sck МКС]\n"
    "\n"
    "Проверяет микросхему на кабеле, ничего не записывая: входит в режим\n"
    "программирования, читает сигнатуру, fuse- и lock-биты (где микросхема их читает),\n"
    "называет микросхему, говорит, подходит ли она модели документа и на какой скорости\n"
    "ответила. Код завершения 0, когда микросхема ответила (также неподходящая), 1, когда\n"
    "не ответила, 2 при неверном вызове.\n"
    "\n"
    "  --port N | КЛЮЧ | sim[:ОПЦИИ]  порт, как у program (vertanum-cli program --help)\n"
    "  --sck МКС                      кратчайший полупериод SCK в микросекундах, без\n"
    "                                 замедления при потере связи\n";

namespace {

using namespace hardware;

// What the probe found, on stdout; the exit code.
int Tell(const ChipProbe& probe, const TDevices& model) {
    for (const std::string& line : ProbeReportLines(probe, ShownValue(model.Name)))
        std::cout << line << "\n";
    return probe.answered ? kExitOk : kExitFailed;
}

// The probe with the port library bound: the cable first, as before programming.
int ProbeOnBoundPort(const TDevices& model, ChipType chip, std::uint16_t port) {
    TerminalMessages messages;
    if (IsDriverOpened()) {
        SetLPTNumber(static_cast<std::uint8_t>(port));
        if (const std::string problem = SelectedPortProblem(); !problem.empty()) {
            std::cerr << "vertanum-cli: " << problem << "\n";
            return kExitFailed;
        }
    }
    if (CableCheck() < 0 && CableCheck() < 0) {
        std::cerr << "vertanum-cli: ошибка: "
                  << (IsDriverOpened() ? kCheckCableMessage : kPortNotOpenMessage) << "\n";
        LetGoOfPort();
        return kExitFailed;
    }
    SilentProgress progress;
    const ChipProbe probe = ProbeChip(chip, port, progress, messages);
    LetGoOfPort();
    if (!probe.port_opened) return kExitFailed;
    return Tell(probe, model);
}

}  // namespace

int RunProbe(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--new", "--port", "--sck"}, {});
    if (!args.ok()) return UsageError("probe: " + args.error());
    const auto port_text = args.value("--port");
    if (!port_text) return UsageError("probe: нужен --port N, --port КЛЮЧ или --port sim[:ОПЦИИ]");
    std::optional<double> sck_phase;
    if (const auto sck_text = args.value("--sck")) {
        std::string error;
        sck_phase = ParseSckPhase(*sck_text, error);
        if (!sck_phase) return UsageError("probe: " + error);
    }
    const auto port_choice = ParsePortOption(*port_text, "probe");
    if (!port_choice) return kExitUsage;
    const bool simulated = port_choice->simulated;
    std::uint16_t port = port_choice->number;
    const std::optional<std::string> port_key = port_choice->key;
    int exit_code = kExitOk;
    auto edited = OpenEditedDocument(args, "probe", &exit_code);
    if (!edited) return exit_code;
    const TDevices& model = edited->Model();
    const auto chip = ChipOfModel(model);
    if (!chip) {
        std::cerr << "vertanum-cli: у модели " << ShownValue(model.Name)
                  << " нет микросхемы для проверки\n";
        return kExitFailed;
    }
    const ScopedSckPhase requested_phase(sck_phase);

    if (simulated) {
        std::string error;
        auto setup = ParseSimulator(*port_text, model, error);
        if (!setup) return UsageError("probe: " + error);
        SetPortFreeWaitDone(true);  // nobody else uses a simulated port
        auto bench = MakeBench(*setup, edited->Model());
        return ProbeOnBoundPort(model, *chip, port);
    }
    if (!LoadPortLibrary(edited->document->messages)) return kExitFailed;
    OpenTVicPort();
    ReleaseCableOnInterrupt();
    if (port_key) {
        port = static_cast<std::uint16_t>(FindPort(*port_key));
        if (port == 0) {
            std::cerr << "vertanum-cli: кабель " << ShownValue(*port_key)
                      << " не найден (vertanum-cli program --port list)\n";
            UnloadPortLibrary();
            return kExitFailed;
        }
    }
    const int code = ProbeOnBoundPort(model, *chip, port);
    UnloadPortLibrary();
    return code;
}

}  // namespace vertanum::cli
