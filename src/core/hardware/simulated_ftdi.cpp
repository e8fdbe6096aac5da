#include "hardware/simulated_ftdi.hpp"

#include <algorithm>
#include <cerrno>

namespace vertanum::hardware {

SimulatedFtdiLibrary::SimulatedFtdiLibrary(std::unique_ptr<SimulatedCable> cable,
                                           CableDefinition wiring, FtdiDeviceInfo device,
                                           FtdiChip chip)
    : cable_(std::move(cable)), wiring_(wiring), device_(std::move(device)), chip_(chip) {
    cable_->Open();
}

int SimulatedFtdiLibrary::Open(const FtdiDeviceInfo& device) {
    if (!(device == device_)) return -ENODEV;
    if (open_error_ != 0) return -open_error_;
    open_ = true;
    return 0;
}

std::uint8_t SimulatedFtdiLibrary::Driven() const {
    return mode_ == kFtdiModeReset ? kFtdiSerialOutputs : outputs_;
}

int SimulatedFtdiLibrary::SetBitmode(std::uint8_t outputs, std::uint8_t mode) {
    if (!open_) return -ENODEV;
    requests_.push_back(
        {kSioSetBitmode, static_cast<std::uint16_t>(outputs | mode << 8), kFtdiInterfaceA});
    mode_ = mode;
    outputs_ = outputs;
    // The engine starts on the 12 MHz the FT2232D has for good; the H series leave it on a
    // command.
    if (mode == kFtdiModeMpsse) divide_by_5_ = true;
    return 0;
}

int SimulatedFtdiLibrary::SetBaudrate(int rate) {
    if (!open_) return -ENODEV;
    const LibftdiBaudRequest request = LibftdiBaudrate(chip_, rate, mode_ != kFtdiModeReset);
    if (request.baud == 0) return -EINVAL;
    requests_.push_back({kSioSetBaudrate, request.value, request.index});
    baud_ = request.exact_baud;
    return 0;
}

int SimulatedFtdiLibrary::SetLatencyTimer(std::uint8_t milliseconds) {
    if (!open_) return -ENODEV;
    requests_.push_back({kSioSetLatency, milliseconds, kFtdiInterfaceA});
    return 0;
}

int SimulatedFtdiLibrary::Purge() {
    if (!open_) return -ENODEV;
    requests_.push_back({kSioReset, 1, kFtdiInterfaceA});
    requests_.push_back({kSioReset, 2, kFtdiInterfaceA});
    return 0;
}

void SimulatedFtdiLibrary::Advance(double microseconds) {
    Clock& clock = CurrentClock();
    const auto ticks = static_cast<std::uint64_t>(microseconds * clock.TicksPerMicrosecond() + 0.5);
    clock.WaitUntil(clock.Ticks() + ticks);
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

void SimulatedFtdiLibrary::Put(std::uint8_t state, std::uint8_t outputs) {
    for (std::size_t i = 0; i < kCableLineCount; ++i) {
        const auto line = static_cast<CableLine>(i);
        const LineWiring& wiring = wiring_.Of(line);
        if (!wiring.line || !IsOutputLine(line) || ((outputs >> *wiring.line) & 1u) == 0) continue;
        const bool level = (((state >> *wiring.line) & 1u) != 0) != wiring.inverted;
        const std::uint8_t pin = PinOfLine(line);
        if (cable_->GetPin(pin) == level) continue;
        if (line == CableLine::Sck) {
            Clock& clock = CurrentClock();
            const double now = static_cast<double>(clock.Ticks()) / clock.TicksPerMicrosecond();
            if (last_sck_edge_us_) {
                shortest_phase_us_ = std::min(shortest_phase_us_, now - *last_sck_edge_us_);
            }
            last_sck_edge_us_ = now;
            ++sck_edges_;
        }
        cable_->SetPin(pin, level);
    }
}

void SimulatedFtdiLibrary::ClockBit(bool write, bool mosi, bool* miso) {
    const std::uint8_t sck = static_cast<std::uint8_t>(1u << *wiring_.Of(CableLine::Sck).line);
    const std::uint8_t mosi_bit =
        static_cast<std::uint8_t>(1u << *wiring_.Of(CableLine::Mosi).line);
    std::uint8_t levels = static_cast<std::uint8_t>(Pins() & outputs_);
    if (write) levels = static_cast<std::uint8_t>(mosi ? levels | mosi_bit : levels & ~mosi_bit);
    levels = static_cast<std::uint8_t>(levels & ~sck);
    Put(levels, outputs_);
    const double half = (1.0 + mpsse_divisor_) / (divide_by_5_ ? 12.0 : 60.0);
    Advance(half);
    if (miso != nullptr) {
        const std::uint8_t miso_bit =
            static_cast<std::uint8_t>(1u << *wiring_.Of(CableLine::Miso).line);
        *miso = (Pins() & miso_bit) != 0;
    }
    Put(static_cast<std::uint8_t>(levels | sck), outputs_);
    Advance(half);
    Put(levels, outputs_);
}

void SimulatedFtdiLibrary::Mpsse(std::span<const std::uint8_t> out,
                                 std::vector<std::uint8_t>& answer) {
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < out.size() ? out[at++] : 0; };
    while (at < out.size()) {
        const std::uint8_t command = next();
        switch (command) {
            case 0x80: {
                const std::uint8_t value = next();
                outputs_ = next();
                Put(value, outputs_);
                break;
            }
            case 0x81:
                answer.push_back(Pins());
                break;
            case 0x82:
                next();
                next();
                break;
            case 0x83:
                answer.push_back(0xFF);
                break;
            case 0x84:
            case 0x85:
            case 0x87:
            case 0x8D:
            case 0x97:
                break;
            case 0x86:
                mpsse_divisor_ = next();
                mpsse_divisor_ |= static_cast<unsigned>(next()) << 8;
                break;
            case 0x8A:
            case 0x8B:
                if (chip_ == FtdiChip::Ft2232d) {
                    answer.insert(answer.end(), {0xFA, command});
                } else {
                    divide_by_5_ = command == 0x8B;
                }
                break;
            case 0x11:
            case 0x20:
            case 0x31: {
                const unsigned length = next() | static_cast<unsigned>(next()) << 8;
                for (unsigned byte = 0; byte <= length; ++byte) {
                    const std::uint8_t value = command == 0x20 ? 0 : next();
                    unsigned in = 0;
                    for (int bit = 7; bit >= 0; --bit) {
                        bool miso = false;
                        ClockBit(command != 0x20, ((value >> bit) & 1u) != 0,
                                 command == 0x11 ? nullptr : &miso);
                        in = (in << 1) | (miso ? 1u : 0u);
                    }
                    if (command != 0x11) answer.push_back(static_cast<std::uint8_t>(in));
                }
                break;
            }
            default:
                answer.insert(answer.end(), {0xFA, command});
                break;
        }
    }
}

int SimulatedFtdiLibrary::Transfer(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
    Clock& clock = CurrentClock();
    const std::uint64_t start = clock.Ticks();
    const int result = Exchange(out, in);
    if (result == 0) {
        FtdiExchange exchange;
        exchange.out = out.size();
        exchange.in = in.size();
        exchange.write_transfers = (out.size() + kFtdiChunk - 1) / kFtdiChunk;
        const std::size_t packet = FtdiIsHSeries(chip_) ? kHighSpeedPacket : kFullSpeedPacket;
        // Every packet carries the status bytes, an answer or not: at least one comes back.
        exchange.read_packets = std::max<std::size_t>(
            1, (in.size() + packet - kModemStatusBytes - 1) / (packet - kModemStatusBytes));
        exchange.cable_us =
            static_cast<double>(clock.Ticks() - start) / clock.TicksPerMicrosecond();
        exchanges_.push_back(exchange);
    }
    return result;
}

int SimulatedFtdiLibrary::Exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
    if (!open_) return -ENODEV;
    if (unplug_after_ && written_.size() + out.size() > *unplug_after_) {
        // The plug came off before this exchange: none of it reaches the chip.
        open_ = false;
        return -ENODEV;
    }
    written_.insert(written_.end(), out.begin(), out.end());
    if (mode_ == kFtdiModeMpsse) {
        std::vector<std::uint8_t> answer;
        Mpsse(out, answer);
        if (answer.size() < in.size()) return -ETIMEDOUT;
        std::copy_n(answer.begin(), in.size(), in.begin());
        return 0;
    }
    if (mode_ != kFtdiModeSyncBitbang || in.size() != out.size()) return -EIO;
    RunStates(out, in);
    return 0;
}

void SimulatedFtdiLibrary::RunStates(std::span<const std::uint8_t> out,
                                     std::span<std::uint8_t> in) {
    // 16 × the baud rate (FTDI's application note on the bit-bang modes).
    const double state_us = 1e6 / (16.0 * baud_);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < in.size()) in[i] = Pins();
        Put(out[i], outputs_);
        Advance(state_us);
        ++states_;
    }
}

FtdiSimulationSession::FtdiSimulationSession(std::optional<ChipType> type, ChipFaults faults,
                                             CableOptions options, CableDefinition wiring,
                                             FtdiDeviceInfo device, FtdiChip chip)
    : scoped_clock_(clock_) {
    // The chip is made with the virtual clock current, so its reset time is on that clock.
    auto library = std::make_unique<SimulatedFtdiLibrary>(
        MakeSimulatedCable(type, std::move(faults), options), wiring, std::move(device), chip);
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
