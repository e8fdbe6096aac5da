// vertanum-cli cable-test: the cable tried without writing the target.
#include <iostream>

#include "cli_commands.hpp"
#include "cli_support.hpp"
#include "devices/chip_of_model.hpp"
#include "framework/messages.hpp"
#include "hardware/cable_ports.hpp"
#include "hardware/cable_self_test.hpp"
#include "hardware/port_access.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"
#include "simulator_options.hpp"

namespace vertanum::cli {

namespace {

using namespace hardware;

int Report(const CableTestReport& report) {
    for (const auto& line : report.lines) std::cout << line << "\n";
    return report.passed ? kExitOk : kExitFailed;
}

// A registered model whose chip is `chip`: the simulated bench takes its chip and faults from a
// model.
int PositionOfChip(Session& session, ChipType chip) {
    for (int position = 0; position < session.registry.Count(); ++position) {
        if (ChipOfModel(*session.registry.At(position)) == chip) return position;
    }
    return 0;
}

}  // namespace

int RunCableTest(const std::vector<std::string>& raw) {
    Arguments args(raw, {"--port", "--chip"}, {});
    if (!args.ok()) return UsageError("cable-test: " + args.error());
    const auto port_text = args.value("--port");
    if (!port_text)
        return UsageError("cable-test: нужен --port ПОРТ (список: program --port list)");
    const std::string chip_text = args.value("--chip").value_or("avr");
    if (chip_text != "avr" && chip_text != "at89s53") {
        return UsageError("cable-test: --chip avr или at89s53, а не " + ShownValue(chip_text));
    }
    const CableTestTarget target =
        chip_text == "avr" ? CableTestTarget::Avr : CableTestTarget::At89s53;

    const auto port_choice = ParsePortOption(*port_text, "cable-test");
    if (!port_choice) return kExitUsage;
    if (port_choice->simulated) {
        Session session;
        session.registry.BuildDeviceRegistry();
        const int position = PositionOfChip(
            session, target == CableTestTarget::Avr ? ChipType::ATmega8 : ChipType::AT89S53);
        std::string error;
        auto setup = ParseSimulator(*port_text, *session.registry.At(position), error);
        if (!setup) return UsageError("cable-test: " + error);
        SetPortFreeWaitDone(true);
        SimulationSession bench(setup->chip, setup->faults, setup->cable);
        return Report(TestCable(setup->cable.cable_port, target));
    }

    std::uint16_t port = 0;
    RecordingMessages quiet;
    if (!LoadPortLibrary(quiet)) {
        for (const auto& text : quiet.Texts()) std::cerr << "vertanum-cli: " << text << "\n";
        return kExitFailed;
    }
    OpenTVicPort();
    ReleaseCableOnInterrupt();
    port = port_choice->key ? static_cast<std::uint16_t>(FindPort(*port_choice->key))
                            : port_choice->number;
    if (port == 0 || port > GetLPTNumPorts()) {
        std::cerr << "vertanum-cli: кабель " << ShownValue(*port_text)
                  << " не найден; есть (vertanum-cli program --port list):\n";
        for (const auto& found : ListPorts()) {
            std::cerr << "  " << found.number << "\t" << found.name << "\t" << found.key << "\n";
        }
        for (const auto& problem : PortProblems()) std::cerr << "  " << problem << "\n";
        UnloadPortLibrary();
        return kExitFailed;
    }
    const int code = Report(TestCable(port, target));
    UnloadPortLibrary();
    return code;
}

}  // namespace vertanum::cli
