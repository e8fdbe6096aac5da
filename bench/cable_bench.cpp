// The cables' own cost, and what a Velkar run should take on the USB cable.
//
// Per SPI byte: the work of each path on our side with the device calls made free (a ppdev
// ioctl, a GPIO line write or a USB transfer that returns at once) and no half-bit delay, so
// that what is measured is ours: the pin path of the parallel and GPIO cables (24 pin changes a
// byte written) and the USB cable's byte path (16 pin states a byte, sent per instruction).
//
// Every model's run over each USB cable (the FT232R in bit-bang, the FT232H through its serial
// engine), at the safe phase of its chip: the sequence replayed into the simulated cable, whose
// virtual clock runs one state (or one SCK half period) per step, gives the time the cable itself
// spends; the fake libftdi counts the exchanges. The expected wall time adds a USB round trip per
// exchange (1 ms on the full-speed FT232R with the latency timer at 1 ms, 125 µs on the
// high-speed FT232H); the floor is the waits plus 16 half bits a byte at the safe phase, what any
// cable needs; goal: expected ≤ 1.15 × floor. For the FT232R, of_floor_bus_bound also lets each
// exchange last as long as its packets take on a full-speed bus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "devices/chip_of_model.hpp"
#include "hardware/clock.hpp"
#include "hardware/ftdi_backend.hpp"
#include "hardware/gpio_backend.hpp"
#include "hardware/ppdev_backend.hpp"
#include "hardware/simulated_ftdi.hpp"
#include "hardware/spi.hpp"
#include "hardware/spi_trace.hpp"
#include "loaded_model.hpp"

using namespace vertanum;
using namespace vertanum::hardware;

namespace {

constexpr double kCountMicroseconds = 1.1;  // one count of the calibrated delay

class FreePpdev : public PpdevSystem {
  public:
    std::vector<std::string> ListDevices() override { return {"parport0"}; }
    int Open(const std::string&) override { return 3; }
    void Close(int) override {}
    int Ioctl(int, unsigned long, void*) override { return 0; }
    std::optional<std::string> ReadText(const std::string&) override { return "none\n"; }
};

class FreeGpio : public GpioLibrary {
  public:
    std::string Unavailable() const override { return {}; }
    int OpenChip(const std::string&, GpioChipInfo& info) override {
        info = {"gpiochip0", "bench", 64};
        return 0;
    }
    void CloseChip(int) override {}
    int RequestLine(int, unsigned offset, bool, bool) override { return static_cast<int>(offset); }
    void ReleaseLine(int) override {}
    int SetValue(int, bool) override { return 0; }
    int GetValue(int) override { return 1; }
};

class FreeUsb : public FtdiLibrary {
  public:
    std::string Unavailable() const override { return {}; }
    std::vector<FtdiDeviceInfo> List(std::vector<std::string>&) override {
        return {{kFt232rProduct, "BENCH", ""}};
    }
    int Open(const FtdiDeviceInfo&) override { return 0; }
    FtdiChip Chip() const override { return FtdiChip::Ft232r; }
    int SetBitmode(std::uint8_t, std::uint8_t) override { return 0; }
    int SetBaudrate(int) override { return 0; }
    int SetLatencyTimer(std::uint8_t) override { return 0; }
    int Purge() override { return 0; }
    void Close() override {}
    int Transfer(std::span<const std::uint8_t> states, std::span<std::uint8_t> samples) override {
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = states[i];
        return 0;
    }
    std::string LastError() const override { return {}; }
};

// One instruction of four bytes (three written, one read) a round, on the bound port.
void RunInstructions(benchmark::State& state) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    OpenTVicPort();
    SetLPTNumber(1);
    SetPin(kPinSck, false);
    TSPI spi;
    spi.SetSafePhase(0.0);
    for (auto _ : state) {
        spi.WriteByte(0x20);
        spi.WriteByte(0x01);
        spi.WriteByte(0x02);
        benchmark::DoNotOptimize(spi.ReadByte());
    }
    state.SetItemsProcessed(state.iterations() * 4);
    state.counters["ns_per_spi_byte"] = benchmark::Counter(
        static_cast<double>(state.iterations() * 4),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_SpiByteParallelPinPath(benchmark::State& state) {
    ScopedPortLibrary binding(std::make_unique<PpdevBackend>(std::make_unique<FreePpdev>()));
    RunInstructions(state);
}

CableEntry BenchBoard() {
    CableEntry board;
    board.name = "bench";
    board.chip = "gpiochip0";
    return board;
}

void BM_SpiByteGpioPinPath(benchmark::State& state) {
    ScopedPortLibrary binding(std::make_unique<GpioBackend>(std::vector<CableEntry>{BenchBoard()},
                                                            std::make_unique<FreeGpio>()));
    RunInstructions(state);
}

void BM_SpiByteUsbBytePath(benchmark::State& state) {
    ScopedPortLibrary binding(
        std::make_unique<FtdiBackend>(CableFile{}, std::make_unique<FreeUsb>()));
    RunInstructions(state);
}

using Document = bench::LoadedModel;

// The bulk payload a full-speed bus carries, both ways together: 19 packets of 64 bytes a 1 ms
// frame.
constexpr double kFullSpeedBytesPerUs = 19.0 * 64.0 / 1000.0;

// A whole run of the model at `position` through the USB byte path into the simulated chip (the
// CPU it costs is the benchmark's time), and the wall time a real one should take against its
// floor. The link runs at its chip's safe phase, as a run of the program does.
void RunOnUsb(benchmark::State& state, int position, bool mpsse, double round_trip_us) {
    std::uint64_t exchanges = 0, sent = 0, bytes = 0;
    double waits_us = 0, cable_us = 0, bus_bound_us = 0, phase_us = 0;
    for (auto _ : state) {
        Document document(position);
        const std::optional<ChipType> chip = ChipOfModel(*document.model);
        FtdiSimulationSession session(
            chip, {}, {}, mpsse ? CableDefinition::MpsseWiring() : CableDefinition::LptWiring(),
            mpsse ? SimulatedFtdiLibrary::Ft232h() : SimulatedFtdiLibrary::Ft232r(),
            mpsse ? FtdiChip::Ft232h : FtdiChip::Ft232r);
        SetPortFreeWaitDone(true);
        ResetLinkReport();
        SpiTrace trace;
        {
            ScopedSpiTrace scoped(trace);
            SilentProgress progress;
            if (document.model->ProgramDevice(progress, 1) < 0) state.SkipWithError("failed");
        }
        phase_us = CurrentLinkReport().phase_us;
        exchanges = session.Backend().Transfers();
        sent = session.Backend().BytesSent();
        // From the link's first pin operation: its clock calibration is not the cable's time.
        const double ticks_per_us = session.Clock().TicksPerMicrosecond();
        const double start_us =
            trace.Events().empty()
                ? 0.0
                : static_cast<double>(trace.Events().front().ticks) / ticks_per_us;
        cable_us = session.Clock().ElapsedMicroseconds() - start_us;
        bytes = 0;
        waits_us = 0;
        for (const SpiEvent& e : trace.Events()) {
            if (e.kind == SpiEvent::Kind::Wait) waits_us += e.value * kCountMicroseconds;
            if (e.kind == SpiEvent::Kind::Sent || e.kind == SpiEvent::Kind::Received) ++bytes;
        }
        // On a full-speed bus an exchange lasts at least what its packets take on the bus.
        bus_bound_us = cable_us;
        for (const FtdiExchange& x : session.Library().Exchanges()) {
            const double on_bus = static_cast<double>(x.out + x.read_packets * kFullSpeedPacket) /
                                  kFullSpeedBytesPerUs;
            bus_bound_us += std::max(0.0, on_bus - x.cable_us);
        }
    }
    const double floor_us = waits_us + static_cast<double>(bytes) * 16 * phase_us;
    // The host waits one round trip on every exchange; everything else is the cable's own time.
    const double expected_us = cable_us + static_cast<double>(exchanges) * round_trip_us;
    state.counters["phase_us"] = phase_us;
    state.counters["spi_bytes"] = static_cast<double>(bytes);
    state.counters["transfers"] = static_cast<double>(exchanges);
    state.counters["usb_bytes"] = static_cast<double>(sent);
    state.counters["floor_s"] = floor_us / 1e6;
    state.counters["expected_s"] = expected_us / 1e6;
    state.counters["of_floor"] = expected_us / floor_us;
    if (!mpsse) {
        // The FT232R's states and their answers both cross a full-speed bus: where an exchange
        // carries more than the bus can in the chip's time, the chip waits for the bus, its
        // states last longer, and the run with them.
        state.counters["of_floor_bus_bound"] =
            (bus_bound_us + static_cast<double>(exchanges) * round_trip_us) / floor_us;
    }
}

// The FT232R in bit-bang (a round trip of 1 ms on a full-speed bus with the latency timer at
// 1 ms) and the FT232H through its serial engine (125 µs on a high-speed bus).
const bool kRunsRegistered = [] {
    Document names(0);
    for (int position = 0; position < names.registry.Count(); ++position) {
        const std::string model = names.registry.At(position)->ClassName();
        benchmark::RegisterBenchmark(
            ("BM_RunOnFt232r/" + model).c_str(),
            [position](benchmark::State& state) { RunOnUsb(state, position, false, 1000); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(
            ("BM_RunOnFt232h/" + model).c_str(),
            [position](benchmark::State& state) { RunOnUsb(state, position, true, 125); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_SpiByteParallelPinPath);
BENCHMARK(BM_SpiByteGpioPinPath);
BENCHMARK(BM_SpiByteUsbBytePath);
