#include "environment/chip_probe_command.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "devices/chip_of_model.hpp"
#include "hardware/chip_probe.hpp"
#include "hardware/port_access.hpp"
#include "hardware/programming_run.hpp"

namespace vertanum::app {

std::vector<std::string> ProbeLinesForWindow(std::vector<std::string> lines) {
    const auto starts = [](const std::string& line, std::string_view with) {
        return line.compare(0, with.size(), with) == 0;
    };
    const bool two_fuse_bytes = std::any_of(
        lines.begin(), lines.end(), [&](const auto& line) { return starts(line, "Fuse high: "); });
    // The register names of the datasheet, as a service engineer says them in Russian.
    const std::pair<std::string_view, std::string> kSaid[] = {
        {"Fuse high: ", "Fuse-биты, старший байт: "},
        {"Fuse: ", two_fuse_bytes ? "Fuse-биты, младший байт: " : "Fuse-биты: "},
        {"Lock: ", "Lock-биты: "},
    };
    for (std::string& line : lines) {
        for (const auto& [english, russian] : kSaid) {
            if (starts(line, english)) {
                line = russian + line.substr(english.size());
                break;
            }
        }
    }
    return lines;
}

void ProbeChipOnPort(const TDevices& model, std::uint16_t port, ProgressDisplay& progress,
                     Messages& messages) {
    struct LetGo {
        ~LetGo() { hardware::LetGoOfPort(); }
    } let_go;
    const auto chip = ChipOfModel(model);
    if (!chip) return;
    if (hardware::IsDriverOpened()) {
        hardware::SetLPTNumber(static_cast<std::uint8_t>(port));
        if (const std::string problem = hardware::SelectedPortProblem(); !problem.empty()) {
            messages.Error(problem);
            return;
        }
    }
    if (hardware::CableCheck() < 0 && hardware::CableCheck() < 0) {
        messages.Error(hardware::IsDriverOpened() ? hardware::kCheckCableMessage
                                                  : hardware::kPortNotOpenMessage);
        return;
    }
    const hardware::ChipProbe probe = hardware::ProbeChip(*chip, port, progress, messages);
    if (!probe.port_opened) return;
    std::string text;
    for (const std::string& line :
         ProbeLinesForWindow(hardware::ProbeReportLines(probe, "«" + model.Caption + "»"))) {
        text += (text.empty() ? "" : "\r") + line;
    }
    if (probe.answered) {
        messages.Information(text);
    } else {
        messages.Error(text);
    }
}

}  // namespace vertanum::app
