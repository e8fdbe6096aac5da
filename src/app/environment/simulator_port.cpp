#include "environment/simulator_port.hpp"

#include "devices/chip_of_model.hpp"
#include "hardware/port_access.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::app {

using hardware::ChipType;

void BindSimulatedCable(const TDevices* model) {
    const std::optional<ChipType> chip = model ? ChipOfModel(*model) : std::nullopt;
    hardware::UnloadPortLibrary();
    RecordingMessages quiet;
    hardware::LoadPortLibrary(quiet, [chip]() -> std::unique_ptr<hardware::PortBackend> {
        return hardware::MakeSimulatedCable(chip);
    });
    hardware::OpenTVicPort();
}

}  // namespace vertanum::app
