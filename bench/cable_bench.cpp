// The cables' own cost, and what a Velkar run should take on the USB cable.
//
// Per SPI byte: the work of each path on our side with the device calls made free (a ppdev
// ioctl, a GPIO line write or a USB transfer that returns at once) and no half-bit delay, so
// that what is measured is ours: the pin path of the parallel and GPIO cables (24 pin changes a
// byte written) and the USB cable's byte path (16 pin states a byte, sent per instruction).
//
// A Velkar run on the USB cable: the sequence replayed into the simulated cable gives its SPI
// bytes, instructions, pin states and transfers; its floor is that of the parallel cable (the
// waits, 16 half-bits of 1.1 µs a byte, the 1.5 s calibration). On the USB cable the bits take
// 16 states at the bit-bang rate and every transfer a USB round trip (1 ms with the latency
// timer at 1 ms, 2 ms when the host's scheduling adds a frame); the expected wall time is given
// for both, and for a chip that clocks its states four times as fast.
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
    int Open(const FtdiDeviceInfo&, std::uint8_t) override { return 0; }
    void Close() override {}
    int Transfer(std::span<const std::uint8_t> states, std::span<std::uint8_t> samples) override {
        for (std::size_t i = 0; i < states.size(); ++i) samples[i] = states[i];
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

// A whole Velkar run through the USB byte path into the simulated cable (the CPU it costs is
// the benchmark's time), and the wall time a real one should take.
void BM_VelkarRunOnUsb(benchmark::State& state) {
    std::uint64_t transfers = 0, states = 0, bytes = 0;
    double waits_us = 0;
    for (auto _ : state) {
        Document document(8);
        FtdiSimulationSession session(ChipType::AT89S53);
        SetPortFreeWaitDone(true);
        SpiTrace trace;
        {
            ScopedSpiTrace scoped(trace);
            SilentProgress progress;
            if (document.model->ProgramDevice(progress, 1) < 0) state.SkipWithError("failed");
        }
        transfers = session.Backend().Transfers();
        states = session.Library().StatesSent();
        bytes = 0;
        waits_us = 0;
        for (const SpiEvent& e : trace.Events()) {
            if (e.kind == SpiEvent::Kind::Wait) waits_us += e.value * kCountMicroseconds;
            if (e.kind == SpiEvent::Kind::Sent || e.kind == SpiEvent::Kind::Received) ++bytes;
        }
    }
    const double floor_us =
        kCalibrationMicroseconds + waits_us + static_cast<double>(bytes) * 16 * kCountMicroseconds;
    auto usb_us = [&](double round_trip_us, double states_per_second) {
        return kCalibrationMicroseconds + waits_us +
               static_cast<double>(states) / states_per_second * 1e6 +
               static_cast<double>(transfers) * round_trip_us;
    };
    state.counters["spi_bytes"] = static_cast<double>(bytes);
    state.counters["transfers"] = static_cast<double>(transfers);
    state.counters["states"] = static_cast<double>(states);
    state.counters["floor_s"] = floor_us / 1e6;
    state.counters["usb_1ms_s"] = usb_us(1000, kFtdiStatesPerSecond) / 1e6;
    state.counters["usb_2ms_s"] = usb_us(2000, kFtdiStatesPerSecond) / 1e6;
    state.counters["usb_1ms_fast_chip_s"] = usb_us(1000, 4.0 * kFtdiStatesPerSecond) / 1e6;
}

}  // namespace

BENCHMARK(BM_SpiByteParallelPinPath);
BENCHMARK(BM_SpiByteGpioPinPath);
BENCHMARK(BM_SpiByteUsbBytePath);
BENCHMARK(BM_VelkarRunOnUsb)->Unit(benchmark::kMillisecond);
