#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/messages.hpp"
#include "framework/progress_display.hpp"
#include "hardware/spi_byte_path.hpp"
#include "hardware/spi_trace.hpp"

namespace vertanum::hardware {

inline constexpr const char* kPortOpenError = "Ошибка открытия LPT порта\r";
inline constexpr const char* kPortFreeWaitError = "Ошибка ожидания освобождения LPT порта\r";
inline constexpr const char* kPortFreeWaitLabel = "Ожидаем Windows: ";

// Whether a port-free wait has succeeded in this run (shared by all links, never cleared by
// them); the setter is for tests and for a program that starts a fresh session.
bool PortFreeWaitDone();
void SetPortFreeWaitDone(bool done);

// The shortest SCK phase the user asked for, in microseconds (`--sck`, the window's setting):
// every link of a run uses it as given, also below a chip's safe default, and never slows down
// on its own. Without it each link starts at its chip's safe phase and may slow down.
std::optional<double> RequestedSckPhase();
void SetRequestedSckPhase(std::optional<double> microseconds);

// Makes a requested phase hold for a scope (a run of the window, a command).
class ScopedSckPhase {
  public:
    explicit ScopedSckPhase(std::optional<double> microseconds);
    ~ScopedSckPhase();
    ScopedSckPhase(const ScopedSckPhase&) = delete;
    ScopedSckPhase& operator=(const ScopedSckPhase&) = delete;

  private:
    std::optional<double> previous_;
};

// How far a programming sequence has come, for a run stopped on the way: what the device then
// holds. Untouched until the chip's first erase; Verifying once every image has been written.
enum class SequenceStage : std::uint8_t { Untouched, Erased, Verifying, Verified };

// What the links of a run learnt of the chip, for the run's message: the SCK phase they ended
// with, whether they had to slow down, and what came back to the last attempt to enter
// programming mode when it failed (empty after success).
struct LinkReport {
    double phase_us = 0.0;
    bool slowed = false;
    std::vector<std::uint8_t> failed_answers;
    // The phase the link's chip is sure to see at its slowest clock, and whether the phase in
    // force was asked for (and so may be shorter than that).
    double safe_phase_us = 0.0;
    bool phase_requested = false;
    // What the chip read back of its closing fuse and lock writes when it did not confirm them
    // (a line for a person); empty otherwise.
    std::string closing_difference;
    // The signature bytes the run read, by index; -1 for one it did not read.
    std::array<int, 3> signature{-1, -1, -1};
    SequenceStage stage = SequenceStage::Untouched;
    // What the sequence writes last, for a person: the AVRs' fuse and lock bits, the AT89S53's
    // lock bits.
    std::string closing_bytes = "fuse- и lock-биты";
};
LinkReport& CurrentLinkReport();
// Keeps a signature byte the chip gave for the run's record (the last read of an index wins).
void NoteSignatureByte(std::uint8_t index, std::uint8_t value);
void ResetLinkReport();

// The user's stop of a programming run, asked for while the run lets the window serve its events.
// The link takes it at its next instruction byte, which it does not send but throws RunStopped
// for; the port-free wait takes it at once. Thrown once: leaving programming mode on the way out
// still drives the lines.
void RequestRunStop();
bool RunStopRequested();
void ClearRunStop();

class RunStopped : public std::runtime_error {
  public:
    RunStopped() : std::runtime_error("остановлено пользователем") {}
};

// True when the cable's loop-back lines follow both levels of their drive lines and the port
// has no problem to tell: the cable is still plugged in. Leaves the drive lines high, as the
// cable check does.
bool LoopBackIntact();

// The SPI master on the cable's lines: clock idle low, data set up while the clock is low and
// sampled by the target on the rising edge, the target's data sampled while the clock is high.
// Every SCK phase lasts at least the link's phase, whatever the cable's own speed: the time of
// each level is counted on the clock from the pin operation that set it, and only what the pins
// have not already taken is waited. A cable with a byte path of its own gets whole bytes and the
// phase, and makes the same pin sequence timed by its own clock; the waits of the chip drivers
// stay on this side unless the cable can hold them in its stream.
class TSPI {
  public:
    // The slowest a link slows down to on its own: three halvings of its speed.
    static constexpr int kMaxSlowdowns = 3;

    // Calibrates the clock (a few milliseconds, once per program); the port is not touched.
    TSPI();

    double ClockFactor = 0.0;

    // The chip driver's safe phase (µs) for its chip's slowest clock; a requested phase wins.
    void SetSafePhase(double microseconds);
    double Phase() const { return phase_us_; }
    bool PhaseRequested() const { return requested_; }
    // True when every read answers at once (the parallel port, GPIO lines); false on a cable
    // that sends what is queued and answers later (USB).
    bool ReadsAnswerAtOnce() const;
    // Doubles the phase (half the speed) when the phase was not requested and the link has not
    // slowed down kMaxSlowdowns times yet; false otherwise.
    bool SlowDown();

    // 0 when the port is open and free, -1 when the driver cannot be opened or the port stays
    // busy, -2 when something fails inside.
    std::int32_t OpenPort(std::uint16_t port, ProgressDisplay& progress, Messages& messages);
    // True when the port's data lines were seen low: at once when they read back low, else at
    // the checks every 7 seconds of a countdown. False after 99 seconds, or at once with the
    // port's own reason when the port cannot be driven.
    bool PortFreeWait(ProgressDisplay& progress, Messages& messages);

    void SetSCK(bool level);
    void SetMOSI(bool level);
    void SetRESET(bool level);
    bool GetMISO();
    void WriteByte(std::uint8_t value);
    std::uint8_t ReadByte();

    // The delay of the chip drivers: DelayMicroseconds(count, ClockFactor), or held in the
    // stream of a cable that can.
    void Wait(std::uint32_t count);

    // Reads whose answers no instruction among them waits for, sent together: `reads` runs once
    // with each byte read queued (answered 0) and every byte written and wait kept in its
    // place; the answers come back in one exchange on a cable that can (on the others as each
    // is read); then `reads` runs again on those answers without touching the lines, so that
    // what it makes of them is what reading one by one would have made. What `reads` sends
    // must not depend on what it is answered. Inside another batch it simply joins that one.
    template <typename Reads>
    auto Batched(Reads&& reads) -> decltype(reads());

  private:
    enum class BatchMode : std::uint8_t { None, Queue, Replay };
    class BatchScope {
      public:
        explicit BatchScope(TSPI& spi) : spi_(spi) {}
        ~BatchScope() { spi_.EndBatch(); }
        BatchScope(const BatchScope&) = delete;
        BatchScope& operator=(const BatchScope&) = delete;

      private:
        TSPI& spi_;
    };
    // Forgets everything a batch kept and enters `mode`.
    void ClearBatch(BatchMode mode);
    void BeginBatch();
    // The answers of the reads queued, in order, and the lines left alone from here on.
    void ReplayBatch();
    void EndBatch();
    std::uint8_t ReadOnPins();

    std::uint64_t PhaseTicks() const;
    // Returns once SCK has kept its level for a whole phase.
    void AwaitPhase();
    void ClockEdge(bool level);
    SpiBytePath* BytePathTold();

    double ticks_per_us_ = 0.0;
    double phase_us_ = 3.0;
    bool requested_ = false;
    int slowdowns_ = 0;
    std::uint64_t last_edge_ = 0;
    std::uint64_t last_mosi_ = 0;
    bool edge_seen_ = false;
    double path_phase_ = -1.0;
    BatchMode batch_ = BatchMode::None;
    std::size_t queued_reads_ = 0;
    SpiBytePath* batch_path_ = nullptr;
    std::vector<std::uint8_t> batch_answers_;
    std::size_t replayed_ = 0;
    // Where the trace holds the answers still to come.
    SpiTrace* batch_trace_ = nullptr;
    std::vector<std::size_t> trace_slots_;
};

template <typename Reads>
auto TSPI::Batched(Reads&& reads) -> decltype(reads()) {
    if (batch_ != BatchMode::None) return reads();
    const BatchScope scope(*this);
    BeginBatch();
    reads();
    ReplayBatch();
    return reads();
}

}  // namespace vertanum::hardware
