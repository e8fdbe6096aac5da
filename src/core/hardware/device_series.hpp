#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/devices.hpp"
#include "framework/editor/ins_devices.hpp"
#include "framework/messages.hpp"
#include "framework/progress_display.hpp"
#include "hardware/programming_run.hpp"
#include "hardware/run_record.hpp"
#include "hardware/sim/simulated_chip.hpp"
#include "hardware/sim/simulated_series.hpp"

namespace vertanum::hardware {

// How often the socket is looked at while a device is awaited or awaited out.
inline constexpr std::uint32_t kSeriesProbeIntervalMs = 500;
// More devices than this in one series is a typing error, not a site.
inline constexpr std::int64_t kSeriesLargest = 1000;

// One row of the document counted through a range, one value for each device: "Addr=1..16".
struct SeriesPlan {
    std::string row_name;
    std::int64_t first = 0;
    std::int64_t last = 0;

    std::size_t Count() const { return static_cast<std::size_t>(last - first + 1); }
    // The value of the `index`-th device (0-based) as the grid takes it.
    std::string ValueAt(std::size_t index) const;
};

// "NAME=FROM..TO" with whole numbers FROM <= TO; nothing, with `error` set, otherwise.
std::optional<SeriesPlan> ParseSeriesPlan(std::string_view text, std::string& error);

// The rows a series may count through: shown, editable value rows that take whole numbers (a
// pick row with numbers among its items, a text or mask row showing a number now).
std::vector<const Row*> SeriesRows(const RowModel& rows);

// What to do when a device fails: end the series, or list it and go on with the next value.
enum class SeriesOnFailure { Stop, Skip };

// One device of a series, as its table shows it.
struct SeriesDevice {
    std::size_t number = 0;  // 1-based
    std::string value;
    RunOutcome outcome = RunOutcome::Failure;
    std::string message;  // the run's message, lines separated by '\r'
    std::uint64_t duration_ms = 0;
    std::string signature;
};

enum class SeriesEnd {
    Completed,  // every value was tried (with Skip, some may have failed)
    Failed,     // a device failed and the series stopped there
    Stopped,    // the user asked to stop; the device on the cable was finished first
    Refused,    // nothing was programmed: a value, the model, the cable or the port refused
};

struct SeriesResult {
    SeriesEnd end = SeriesEnd::Refused;
    std::string message;  // why a refused or broken-off series ended; empty otherwise
    std::size_t planned = 0;
    std::vector<SeriesDevice> devices;

    std::size_t Succeeded() const;
    bool AllSucceeded() const { return end == SeriesEnd::Completed && Succeeded() == planned; }
};

// What the front end takes part in while a series goes.
struct SeriesHooks {
    // Every device's run record, success or not, when its run ends (the journal's place).
    std::function<void(const RunRecord&)> record;
    // A device is done: its line for the list that fills as the series goes.
    std::function<void(const SeriesDevice&)> device_done;
    // Asked between devices and while waiting: true ends the series after the device on the
    // cable (at once while none is being programmed).
    std::function<bool()> stop_requested;
};

struct SeriesRequest {
    TInsDevices* editor = nullptr;  // the open document's editor, its rows built
    TDevices* model = nullptr;
    std::optional<ChipType> chip;  // the chip of the model
    std::uint16_t port = 1;        // 1-based
    SeriesPlan plan;
    SeriesOnFailure on_failure = SeriesOnFailure::Stop;
};

// Every value of the plan posted as the grid posts it, with the rules it arms run; the document
// is left as it was. The first refusal, ready to show, or empty when all are taken.
std::string CheckSeriesValues(TInsDevices& editor, TDevices& model, const SeriesPlan& plan);

// The value of the row `row_name` that a simulated device holds, read from its chip as the
// document reads its images; the document is left as it was. "?" for a row the map lacks.
std::string SeriesValueInChip(TInsDevices& editor, TDevices& model, const SimulatedChip& chip,
                              const std::string& row_name);

// The status while a device is awaited: "Подключите устройство 3 из 16".
std::string ConnectDeviceStatus(std::size_t number, std::size_t count);
// The status while a done device is awaited out: "Отключите устройство 3 из 16".
std::string RemoveDeviceStatus(std::size_t number, std::size_t count);
// The word for a device's outcome in the table.
std::string SeriesOutcomeText(RunOutcome outcome);
// One device done, for the list that fills as the series goes:
// "Устройство 3 из 16 (Addr=3): записано, 00:10, сигнатура 1E 93 07".
std::string SeriesDeviceLine(const SeriesDevice& device, std::size_t count,
                             const std::string& row_name);
// The end of the table: how many were written, and why the series ended.
std::string SeriesSummaryText(const SeriesResult& result);
// The table: a header line, then value, result, time ("nn:ss") and signature of each device.
std::vector<std::string> SeriesTableLines(const SeriesResult& result);

// A series of devices from one document: every value checked before the first device; then for
// each value the socket is looked at every half second until a device answers, the document
// takes the value, ProgrammingRun writes the device (its message goes into the device's line, not
// into a box), the record is handed on, and the socket is looked at until the device is gone.
// `messages` is asked once, before the first device, what ProgrammingRun would ask of each (the
// stand-in firmware on a real port), and tells what refuses the series. A simulated cable
// without devices of its own presents as many as the plan has. The document is left as it was.
SeriesResult RunDeviceSeries(const SeriesRequest& request, ProgressDisplay& progress,
                             Messages& messages, ProgrammingFrontEnd& front_end,
                             const SeriesHooks& hooks);

}  // namespace vertanum::hardware
