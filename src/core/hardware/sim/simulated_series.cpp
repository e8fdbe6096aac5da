#include "hardware/sim/simulated_series.hpp"

#include <cmath>

#include "hardware/clock.hpp"
#include "hardware/simulated_cable.hpp"

namespace vertanum::hardware {

SimulatedSeries::SimulatedSeries(ChipType type, ChipFaults faults, SeriesPresentation presentation)
    : type_(type),
      faults_(std::move(faults)),
      presentation_(std::move(presentation)),
      next_arrival_(CurrentClock().Ticks()) {}

std::uint64_t SimulatedSeries::MillisecondsToTicks(std::uint32_t milliseconds) const {
    return static_cast<std::uint64_t>(
        std::llround(milliseconds * 1000.0 * CurrentClock().TicksPerMicrosecond()));
}

bool SimulatedSeries::Update() {
    const std::uint64_t now = CurrentClock().Ticks();
    if (in_socket_) {
        SimulatedChip& chip = *devices_.back();
        if (chip.ProgrammingEnabled()) {
            idle_since_.reset();
        } else if (!idle_since_) {
            idle_since_ = now;
        }
        const bool run_started = chip.Erasures() > erasures_at_arrival_;
        if (run_started && idle_since_ &&
            now - *idle_since_ >= MillisecondsToTicks(presentation_.done_after_ms)) {
            in_socket_ = false;
            next_arrival_ = now + MillisecondsToTicks(presentation_.pause_ms);
        }
        return false;
    }
    if (devices_.size() >= presentation_.devices || now < next_arrival_) return false;
    const auto number = static_cast<std::uint32_t>(devices_.size() + 1);
    devices_.push_back(MakeSimulatedChip(
        type_, presentation_.faulty == number ? presentation_.faulty_faults : faults_));
    erasures_at_arrival_ = devices_.back()->Erasures();
    idle_since_.reset();
    in_socket_ = true;
    return true;
}

SimulatedChip* SimulatedSeries::InSocket() {
    return in_socket_ ? devices_.back().get() : nullptr;
}

bool SimulatedSeries::Exhausted() const {
    return !in_socket_ && devices_.size() >= presentation_.devices;
}

}  // namespace vertanum::hardware
