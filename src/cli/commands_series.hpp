#pragma once

#include <cstdint>
#include <optional>

#include "cli_editing.hpp"
#include "hardware/device_series.hpp"

namespace vertanum::cli {

// What `program --series NAME=FROM..TO [--on-failure stop|skip]` asks for.
struct SeriesCall {
    hardware::SeriesPlan plan;
    hardware::SeriesOnFailure on_failure = hardware::SeriesOnFailure::Stop;
};

// The series the arguments ask for; nothing without --series. A malformed one is a usage error:
// nothing, with its exit code in `exit_code`.
std::optional<SeriesCall> SeriesCallOf(const Arguments& args, int* exit_code);

// The series on the bound port: each device's line as it is done, then the table and the summary
// on stdout. The first Ctrl+C ends it after the device on the cable, a second one at once (the
// cable given back as on any interrupt). 0 when every device was written, 1 otherwise.
int RunSeriesOnBoundPort(EditorSession& session, std::uint16_t port, const SeriesCall& call,
                         ProgressDisplay& progress, Messages& messages,
                         hardware::ProgrammingFrontEnd& front_end);

}  // namespace vertanum::cli
