#include "hardware/simulated_ftdi.hpp"

#include <cerrno>

namespace vertanum::hardware {

SimulatedFtdiLibrary::SimulatedFtdiLibrary(std::unique_ptr<SimulatedCable> cable,
                                           CableDefinition wiring)
    : cable_(std::move(cable)), wiring_(wiring) {
    cable_->Open();
}

int SimulatedFtdiLibrary::Open(const FtdiDeviceInfo& device, std::uint8_t outputs) {
    if (!(device == Device())) return -ENODEV;
    open_ = true;
    outputs_ = outputs;
    return 0;
}

std::uint8_t SimulatedFtdiLibrary::Pins() {
    std::uint8_t pins = 0xFF;
    for (std::size_t i = 0; i < kCableLineCount; ++i) {
        const auto line = static_cast<CableLine>(i);
        const LineWiring& wiring = wiring_.Of(line);
        if (!wiring.line) continue;
        const auto bit = static_cast<std::uint8_t>(1u << *wiring.line);
        const bool high = cable_->GetPin(PinOfLine(line)) != wiring.inverted;
        pins = static_cast<std::uint8_t>(high ? (pins | bit) : (pins & ~bit));
    }
    return pins;
}

void SimulatedFtdiLibrary::Put(std::uint8_t state) {
    for (std::size_t i = 0; i < kCableLineCount; ++i) {
        const auto line = static_cast<CableLine>(i);
        const LineWiring& wiring = wiring_.Of(line);
        if (!wiring.line || !IsOutputLine(line) || ((outputs_ >> *wiring.line) & 1u) == 0) continue;
        const bool level = (((state >> *wiring.line) & 1u) != 0) != wiring.inverted;
        if (cable_->GetPin(PinOfLine(line)) != level) cable_->SetPin(PinOfLine(line), level);
    }
}

int SimulatedFtdiLibrary::Transfer(std::span<const std::uint8_t> states,
                                   std::span<std::uint8_t> samples) {
    if (!open_) return -ENODEV;
    for (std::size_t i = 0; i < states.size(); ++i) {
        samples[i] = Pins();
        Put(states[i]);
        ++states_;
    }
    return 0;
}

FtdiSimulationSession::FtdiSimulationSession(std::optional<ChipType> type, ChipFaults faults,
                                             CableOptions options, CableDefinition wiring)
    : scoped_clock_(clock_) {
    // The chip is made with the virtual clock current, so its reset time is on that clock.
    auto library = std::make_unique<SimulatedFtdiLibrary>(
        MakeSimulatedCable(type, std::move(faults), options), wiring);
    library_ = library.get();
    CableFile cables;
    CableEntry entry;
    entry.kind = CableEntry::Kind::Ftdi;
    entry.wiring = wiring;
    cables.entries.push_back(entry);
    auto backend = std::make_unique<FtdiBackend>(std::move(cables), std::move(library));
    backend_ = backend.get();
    binding_.emplace(std::move(backend));
    OpenTVicPort();
}

FtdiSimulationSession::~FtdiSimulationSession() {
    binding_.reset();
}

}  // namespace vertanum::hardware
