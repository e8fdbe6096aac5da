#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/devices.hpp"
#include "hardware/sim/simulated_chip.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::cli {

// What `--port sim:OPTIONS` asks of the simulated bench: the chip in the socket, its faults and
// the cable's.
struct SimulatorSetup {
    std::optional<hardware::ChipType> chip;
    hardware::ChipFaults faults;
    hardware::CableOptions cable;
    // The chip as a finished run of the document's model left it, not a new one.
    bool programmed = false;
    // What the chip holds is told after the run, however it ended.
    bool show_state = false;
    // Devices handed over one after another, each a fresh chip, and the one (1-based) whose
    // program memory keeps a bit against the image.
    std::optional<std::uint32_t> series;
    std::optional<std::uint32_t> series_faulty;
};

// A bit stuck at the level that the image does not have there, so the fault shows.
std::optional<hardware::StuckBit> StuckAgainstImage(hardware::ChipMemory memory,
                                                    const std::string& where,
                                                    const std::vector<std::uint8_t>& image,
                                                    std::string& error);

// "sim" or "sim:OPTION,OPTION…" for a document of `model`; nothing, with `error` set, for an
// unknown or incomplete option.
std::optional<SimulatorSetup> ParseSimulator(const std::string& port_option, const TDevices& model,
                                             std::string& error);

// The simulated bench `setup` describes, bound as the port library: with `programmed`, the
// model's own sequence has run on its chip first; with `series`, the socket hands over that many
// devices in turn.
std::unique_ptr<hardware::SimulationSession> MakeBench(const SimulatorSetup& setup,
                                                       TDevices& model);

}  // namespace vertanum::cli
