#include "hardware/spi.hpp"

#include <atomic>
#include <cmath>
#include <exception>
#include <string>

#include "hardware/clock.hpp"
#include "hardware/delays.hpp"
#include "hardware/port_access.hpp"

namespace vertanum::hardware {

namespace {
bool g_port_free_wait_done = false;
std::optional<double> g_requested_phase;
LinkReport g_link_report;
std::atomic<bool> g_stop_requested{false};

// A stop asked for is taken here, once.
void TakeRunStop() {
    if (g_stop_requested.exchange(false)) throw RunStopped();
}
}  // namespace

void RequestRunStop() {
    g_stop_requested.store(true);
}
bool RunStopRequested() {
    return g_stop_requested.load();
}
void ClearRunStop() {
    g_stop_requested.store(false);
}

std::optional<double> RequestedSckPhase() {
    return g_requested_phase;
}
void SetRequestedSckPhase(std::optional<double> microseconds) {
    g_requested_phase = microseconds;
}

ScopedSckPhase::ScopedSckPhase(std::optional<double> microseconds) : previous_(g_requested_phase) {
    g_requested_phase = microseconds;
}
ScopedSckPhase::~ScopedSckPhase() {
    g_requested_phase = previous_;
}

LinkReport& CurrentLinkReport() {
    return g_link_report;
}
void ResetLinkReport() {
    g_link_report = {};
}
void NoteSignatureByte(std::uint8_t index, std::uint8_t value) {
    if (index < g_link_report.signature.size()) g_link_report.signature[index] = value;
}

namespace {

// Long enough for a cable's lines to settle, short enough to spend at every failure.
constexpr std::uint32_t kLoopBackSettleMs = 5;

bool LoopBackFollows(bool level) {
    SetPin(kPinLoopDrive1, level);
    SetPin(kPinLoopDrive2, level);
    SleepMilliseconds(kLoopBackSettleMs);
    return GetPin(kPinLoopSense1) == level && GetPin(kPinLoopSense2) == level;
}

}  // namespace

bool LoopBackIntact() {
    // A cable that has said it is gone (a USB cable whose exchange failed) is gone, whatever
    // a board without the loop-back would answer.
    if (!SelectedPortProblem().empty()) return false;
    // Both levels are driven whatever the first shows, so the lines end high.
    const bool low = LoopBackFollows(false);
    const bool high = LoopBackFollows(true);
    return low && high;
}

bool PortFreeWaitDone() {
    return g_port_free_wait_done;
}
void SetPortFreeWaitDone(bool done) {
    g_port_free_wait_done = done;
}

TSPI::TSPI() {
    ticks_per_us_ = MeasureCpuMHz();
    ClockFactor = ticks_per_us_ + ticks_per_us_ / 10.0;
    if (const auto requested = RequestedSckPhase()) {
        phase_us_ = *requested;
        requested_ = true;
    }
    g_link_report.phase_us = phase_us_;
    g_link_report.phase_requested = requested_;
}

void TSPI::SetSafePhase(double microseconds) {
    g_link_report.safe_phase_us = microseconds;
    if (requested_) return;
    phase_us_ = microseconds;
    g_link_report.phase_us = phase_us_;
}

bool TSPI::ReadsAnswerAtOnce() const {
    return PortBytePath() == nullptr;
}

bool TSPI::SlowDown() {
    if (requested_ || slowdowns_ >= kMaxSlowdowns) return false;
    ++slowdowns_;
    phase_us_ *= 2.0;
    g_link_report.phase_us = phase_us_;
    g_link_report.slowed = true;
    return true;
}

std::uint64_t TSPI::PhaseTicks() const {
    const double ticks = std::ceil(phase_us_ * ticks_per_us_);
    return ticks > 0.0 && std::isfinite(ticks) ? static_cast<std::uint64_t>(ticks) : 0;
}

void TSPI::AwaitPhase() {
    if (edge_seen_) CurrentClock().WaitUntil(last_edge_ + PhaseTicks());
}

void TSPI::ClockEdge(bool level) {
    Clock& clock = CurrentClock();
    AwaitPhase();
    // Data set up for a rising edge at least half a phase before it, also at a byte's start.
    if (level) clock.WaitUntil(last_mosi_ + PhaseTicks() / 2);
    SetPin(kPinSck, level);
    // The edge happened somewhere inside the pin operation: the phase counts from its end.
    last_edge_ = clock.Ticks();
    edge_seen_ = true;
}

SpiBytePath* TSPI::BytePathTold() {
    SpiBytePath* path = PortBytePath();
    if (path != nullptr && path_phase_ != phase_us_) {
        path->SetMinimumPhase(phase_us_);
        path_phase_ = phase_us_;
    }
    return path;
}

std::int32_t TSPI::OpenPort(std::uint16_t port, ProgressDisplay& progress, Messages& messages) {
    try {
        if (!IsDriverOpened()) OpenTVicPort();
        if (!IsDriverOpened()) {
            messages.Error(kPortOpenError);
            return -1;
        }
        const bool reset = GetPin(kPinReset);
        SetLPTNumber(static_cast<std::uint8_t>(port));
        LPTInit();
        if (!g_port_free_wait_done && !PortFreeWait(progress, messages)) return -1;
        SetPin(5, false);
        SetPin(4, false);
        SetPin(kPinReset, reset);
        SetPin(kPinSck, false);
        return 0;
    } catch (const RunStopped&) {
        throw;
    } catch (const std::exception&) {
        return -2;
    }
}

namespace {

void DriveWaitLinesLow() {
    for (std::uint8_t pin = 2; pin <= 9; ++pin) SetPin(pin, false);
}

bool AnyWaitLineHigh() {
    bool any_high = false;
    for (std::uint8_t pin = 2; pin <= 9; ++pin) any_high = GetPin(pin) || any_high;
    return any_high;
}

}  // namespace

bool TSPI::PortFreeWait(ProgressDisplay& progress, Messages& messages) {
    // Levels written to a port we could not take are only in memory: they prove nothing.
    if (const std::string problem = SelectedPortProblem(); !problem.empty()) {
        messages.Error(problem);
        return false;
    }
    // Nobody else drives the lines of a port that is ours: once they read back low they are
    // free, and nothing is gained by waiting. The countdown is for lines that stay high.
    DriveWaitLinesLow();
    if (!AnyWaitLineHigh()) {
        g_port_free_wait_done = true;
        return true;
    }
    const std::string remembered = progress.Status();
    int countdown = 99;
    progress.SetStatus(kPortFreeWaitLabel + std::to_string(countdown));
    progress.ProcessEvents();
    TakeRunStop();
    for (;;) {
        DriveWaitLinesLow();
        for (int second = 0; second < 7; ++second) {
            SleepMilliseconds(1000);
            --countdown;
            if (countdown == 0) {
                messages.Error(kPortFreeWaitError);
                return false;
            }
            progress.SetStatus(kPortFreeWaitLabel + std::to_string(countdown));
            progress.ProcessEvents();
            TakeRunStop();
        }
        if (!AnyWaitLineHigh()) break;
    }
    progress.SetStatus(remembered);
    g_port_free_wait_done = true;
    return true;
}

void TSPI::SetSCK(bool level) {
    if (batch_ == BatchMode::Replay) return;
    if (SpiTrace* trace = ActiveSpiTrace()) trace->Record(SpiEvent::Kind::Clock, level);
    if (PortBytePath() != nullptr) {
        SetPin(kPinSck, level);
        return;
    }
    ClockEdge(level);
}

void TSPI::SetMOSI(bool level) {
    if (batch_ == BatchMode::Replay) return;
    SetPin(kPinMosi, level);
    last_mosi_ = CurrentClock().Ticks();
}

void TSPI::SetRESET(bool level) {
    if (batch_ == BatchMode::Replay) return;
    if (SpiTrace* trace = ActiveSpiTrace()) trace->Record(SpiEvent::Kind::Reset, level);
    // SCK keeps its level for a whole phase before the chip is reset or let go.
    if (PortBytePath() == nullptr) AwaitPhase();
    SetPin(kPinReset, level);
}

bool TSPI::GetMISO() {
    return GetPin(kPinMiso);
}

void TSPI::WriteByte(std::uint8_t value) {
    if (batch_ == BatchMode::Replay) return;
    TakeRunStop();
    if (SpiTrace* trace = ActiveSpiTrace()) trace->Record(SpiEvent::Kind::Sent, value);
    if (SpiBytePath* path = BytePathTold()) {
        path->WriteByte(value);
        return;
    }
    for (int bit = 7; bit >= 0; --bit) {
        SetMOSI(((value >> bit) & 1u) != 0);
        ClockEdge(true);
        ClockEdge(false);
    }
}

std::uint8_t TSPI::ReadOnPins() {
    unsigned result = 0;
    for (int i = 0; i < 8; ++i) {
        // The chip shifts its bit out on the falling edge: it stands through the low phase and
        // is sampled on the rising edge, as an SPI master of this mode does.
        ClockEdge(true);
        const bool bit = GetPin(kPinMiso);
        ClockEdge(false);
        result = (result << 1) | (bit ? 1u : 0u);
    }
    return static_cast<std::uint8_t>(result);
}

std::uint8_t TSPI::ReadByte() {
    if (batch_ == BatchMode::Replay) {
        return replayed_ < batch_answers_.size() ? batch_answers_[replayed_++] : 0xFF;
    }
    SpiTrace* trace = ActiveSpiTrace();
    SpiBytePath* path = BytePathTold();
    if (batch_ == BatchMode::Queue) {
        ++queued_reads_;
        if (path == nullptr) {
            // The pins answer at once: the answer is kept for the replay.
            const std::uint8_t value = ReadOnPins();
            batch_answers_.push_back(value);
            if (trace != nullptr) trace->Record(SpiEvent::Kind::Received, value);
            return 0;
        }
        batch_path_ = path;
        path->QueueRead();
        if (trace != nullptr) {
            // The answer is written into the trace when it comes.
            batch_trace_ = trace;
            trace_slots_.push_back(trace->Events().size());
            trace->Record(SpiEvent::Kind::Received, 0);
        }
        return 0;
    }
    const std::uint8_t value = path != nullptr ? path->ReadByte() : ReadOnPins();
    if (trace != nullptr) trace->Record(SpiEvent::Kind::Received, value);
    return value;
}

void TSPI::Wait(std::uint32_t count) {
    if (batch_ == BatchMode::Replay) return;
    if (SpiTrace* trace = ActiveSpiTrace()) trace->Record(SpiEvent::Kind::Wait, count);
    if (SpiBytePath* path = BytePathTold()) {
        // The cable holds the lines in its own stream where it can, right after the instruction;
        // else the wait is timed on the host from when the instruction has reached the chip.
        if (path->Idle(static_cast<double>(count) * ClockFactor / ticks_per_us_)) return;
        path->Flush();
    }
    DelayMicroseconds(count, ClockFactor);
}

void TSPI::ClearBatch(BatchMode mode) {
    batch_ = mode;
    queued_reads_ = 0;
    batch_path_ = nullptr;
    batch_answers_.clear();
    replayed_ = 0;
    batch_trace_ = nullptr;
    trace_slots_.clear();
}

void TSPI::BeginBatch() {
    ClearBatch(BatchMode::Queue);
}

void TSPI::ReplayBatch() {
    if (batch_path_ != nullptr) batch_answers_ = batch_path_->CollectReads();
    batch_path_ = nullptr;
    // A cable that lost some answers (it came off) answers them high, as its lines read.
    batch_answers_.resize(queued_reads_, 0xFF);
    if (batch_trace_ != nullptr && batch_trace_ == ActiveSpiTrace()) {
        for (std::size_t i = 0; i < trace_slots_.size() && i < batch_answers_.size(); ++i) {
            batch_trace_->SetValue(trace_slots_[i], batch_answers_[i]);
        }
    }
    batch_trace_ = nullptr;
    trace_slots_.clear();
    replayed_ = 0;
    batch_ = BatchMode::Replay;
}

void TSPI::EndBatch() {
    // Reads queued by a batch that ended early are not left for the next one.
    if (batch_path_ != nullptr) batch_path_->CollectReads();
    ClearBatch(BatchMode::None);
}

}  // namespace vertanum::hardware
