#include "hardware/sim/programmed_chip.hpp"

#include "framework/progress_display.hpp"
#include "hardware/simulated_cable.hpp"
#include "hardware/spi.hpp"

namespace vertanum::hardware {

std::unique_ptr<SimulatedChip> ChipLeftByRun(TDevices& model, ChipType type) {
    const bool waited = PortFreeWaitDone();
    SetPortFreeWaitDone(true);  // nobody else uses a simulated port
    std::unique_ptr<SimulatedChip> chip;
    {
        // The earlier run was a sound one at its chip's own speed: a phase asked for now is
        // for what comes after it, not for how the chip was prepared.
        const ScopedSckPhase own_speed(std::nullopt);
        SimulationSession bench(type);
        SilentProgress progress;
        model.ProgramDevice(progress, 1);
        chip = bench.Cable().TakeChip();
    }
    SetPortFreeWaitDone(waited);
    return chip;
}

}  // namespace vertanum::hardware
