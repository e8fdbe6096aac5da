#include "environment/chip_probe_command.hpp"

#include "devices/chip_of_model.hpp"
#include "hardware/chip_probe.hpp"
#include "hardware/port_access.hpp"
#include "hardware/programming_run.hpp"

namespace vertanum::app {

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
    // The model as the window names it everywhere: by its caption.
    for (const std::string& line : hardware::ProbeReportLines(probe, "«" + model.Caption + "»")) {
        text += (text.empty() ? "" : "\r") + line;
    }
    if (probe.answered) {
        messages.Information(text);
    } else {
        messages.Error(text);
    }
}

}  // namespace vertanum::app
