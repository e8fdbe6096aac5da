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
        SimulationSession bench(type);
        SilentProgress progress;
        model.ProgramDevice(progress, 1);
        chip = bench.Cable().TakeChip();
    }
    SetPortFreeWaitDone(waited);
    return chip;
}

}  // namespace vertanum::hardware
