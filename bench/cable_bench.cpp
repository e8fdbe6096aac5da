// The cables' own cost, and what a Velkar run should take on the USB cable.
//
// Per SPI byte: the work of each path on our side with the device calls made free (a ppdev
// ioctl, a GPIO line write or a USB transfer that returns at once) and no half-bit delay, so
// that what is measured is ours: the pin path of the parallel and GPIO cables (24 pin changes a
// byte written) and the USB cable's byte path (16 pin states a byte, sent per instruction).
//
// A Velkar run over each USB cable (the FT232R in bit-bang, the FT232H through its serial
// engine), both at the link's half bit of 2.5 µs: the sequence replayed into the simulated cable,
// whose virtual clock runs one state (or one SCK half period) per step, gives the time the cable
// itself spends; the fake libftdi counts the exchanges. The expected wall time adds a USB round
// trip per exchange (1 ms on the full-speed FT232R with the latency timer at 1 ms, 125 µs on the
// high-speed FT232H); the floor is the waits plus 16 half bits a byte at 2.5 µs, what any cable
// needs; goal: expected ≤ 1.15 × floor.
#include <benchmark/benchmark.h>

#include <cerrno>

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
constexpr double kCalibrationMicroseconds = 1.5e6;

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

constexpr double kLinkPhaseUs = 2.5;

// A whole Velkar run through the USB byte path into the simulated cable (the CPU it costs is
// the benchmark's time), and the wall time a real one should take against the floor.
void VelkarRunOnUsb(benchmark::State& state, bool mpsse, double round_trip_us) {
    std::uint64_t transfers = 0, sent = 0, bytes = 0, waits = 0;
    double waits_us = 0, cable_us = 0;
    for (auto _ : state) {
        Document document(8);
        FtdiSimulationSession session(
            ChipType::AT89S53, {}, {},
            mpsse ? CableDefinition::MpsseWiring() : CableDefinition::LptWiring(),
            mpsse ? SimulatedFtdiLibrary::Ft232h() : SimulatedFtdiLibrary::Ft232r(),
            mpsse ? FtdiChip::Ft232h : FtdiChip::Ft232r);
        session.Backend().SetMinimumPhase(kLinkPhaseUs);
        SetPortFreeWaitDone(true);
        SpiTrace trace;
        {
            ScopedSpiTrace scoped(trace);
            SilentProgress progress;
            if (document.model->ProgramDevice(progress, 1) < 0) state.SkipWithError("failed");
        }
        transfers = session.Backend().Transfers();
        sent = session.Backend().BytesSent();
        cable_us = session.Clock().ElapsedMicroseconds();
        bytes = 0;
        waits = 0;
        waits_us = 0;
        for (const SpiEvent& e : trace.Events()) {
            if (e.kind == SpiEvent::Kind::Wait) {
                waits_us += e.value * kCountMicroseconds;
                ++waits;
            }
            if (e.kind == SpiEvent::Kind::Sent || e.kind == SpiEvent::Kind::Received) ++bytes;
        }
    }
    const double floor_us = waits_us + static_cast<double>(bytes) * 16 * kLinkPhaseUs;
    // The virtual clock holds the waits, the cable's states and the link's calibration.
    const double expected_us =
        cable_us - kCalibrationMicroseconds + static_cast<double>(transfers) * round_trip_us;
    state.counters["spi_bytes"] = static_cast<double>(bytes);
    state.counters["transfers"] = static_cast<double>(transfers);
    state.counters["usb_bytes"] = static_cast<double>(sent);
    state.counters["floor_s"] = floor_us / 1e6;
    state.counters["expected_s"] = expected_us / 1e6;
    state.counters["of_floor"] = expected_us / floor_us;
    // Once the link hands its waits to the cable (Idle) wherever the cable can time them, the
    // flush before each wait goes: on the FT232R's bit-bang one round trip a wait less.
    if (!mpsse) {
        state.counters["of_floor_waits_in_stream"] =
            (expected_us - static_cast<double>(waits) * round_trip_us) / floor_us;
    }
}

void BM_VelkarRunOnFt232r(benchmark::State& state) {
    VelkarRunOnUsb(state, false, 1000);
}

void BM_VelkarRunOnFt232h(benchmark::State& state) {
    VelkarRunOnUsb(state, true, 125);
}

}  // namespace

BENCHMARK(BM_SpiByteParallelPinPath);
BENCHMARK(BM_SpiByteGpioPinPath);
BENCHMARK(BM_SpiByteUsbBytePath);
BENCHMARK(BM_VelkarRunOnFt232r)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VelkarRunOnFt232h)->Unit(benchmark::kMillisecond)->Iterations(1);
