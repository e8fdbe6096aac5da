#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "hardware/sim/simulated_chip.hpp"

namespace vertanum::hardware {

// How a simulated engineer hands devices to the cable one after another.
struct SeriesPresentation {
    std::uint32_t devices = 1;
    // The device (1-based) whose chip carries `faulty_faults` in place of the others' faults.
    std::optional<std::uint32_t> faulty;
    ChipFaults faulty_faults;
    // From one device taken out to the next put in.
    std::uint32_t pause_ms = 1000;
    // How long a written chip must have been out of programming before it is taken out: longer
    // than any gap inside a run, shorter than the wait between two looks at the socket.
    std::uint32_t done_after_ms = 300;
};

// The socket of a simulated cable with devices arriving and leaving: the first is there at once;
// a device whose chip has been erased (a run has started on it) is taken out once it has stayed
// out of programming for a while (the run has ended); the next comes after a pause, until all
// have come. Each is a fresh chip that keeps what was written into it.
class SimulatedSeries {
  public:
    SimulatedSeries(ChipType type, ChipFaults faults, SeriesPresentation presentation);

    // Brings the socket up to the current clock. True when a device has just been put in.
    bool Update();
    // The chip in the socket now, or nullptr between two devices.
    SimulatedChip* InSocket();
    // Every device that has been in the socket, in order of arrival.
    const std::vector<std::unique_ptr<SimulatedChip>>& Devices() const { return devices_; }
    const SeriesPresentation& Presentation() const { return presentation_; }
    // Every device has come and the last has been taken out.
    bool Exhausted() const;

  private:
    std::uint64_t MillisecondsToTicks(std::uint32_t milliseconds) const;

    ChipType type_;
    ChipFaults faults_;
    SeriesPresentation presentation_;
    std::vector<std::unique_ptr<SimulatedChip>> devices_;
    bool in_socket_ = false;
    std::uint64_t erasures_at_arrival_ = 0;
    std::optional<std::uint64_t> idle_since_;
    std::uint64_t next_arrival_ = 0;
};

}  // namespace vertanum::hardware
