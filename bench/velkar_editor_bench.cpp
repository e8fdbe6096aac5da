// How long the base Velkar map (1 610 rows, the largest of the family) takes to show a document,
// to take an edit, and to run its rules once. Compare per row with BM_BuildEditorKrv.
#include <benchmark/benchmark.h>

#include "framework/device_registry.hpp"
#include "framework/editor/edit_posting.hpp"
#include "framework/editor/editor_host.hpp"
#include "framework/editor/editor_list.hpp"
#include "framework/editor/row_model.hpp"
#include "framework/editor/rule_sets.hpp"
#include "framework/messages.hpp"

using namespace vertanum;

namespace {

constexpr int kVelkarPosition = 8;
constexpr int kKrvPosition = 7;

struct Document {
    explicit Document(int at) : position(at) { registry.BuildDeviceRegistry(); }
    TDevices& Model() { return *registry.At(position); }
    TInsDevices& Editor() { return *editors.At(position); }

    int position;
    RecordingMessages messages;
    DeviceRegistry registry{DeviceContext{&messages, nullptr}};
    EditorList editors;
    HeadlessEditorHost host;
};

// The whole build: factory image, decoding, 1 610 rows. "per_row" is comparable across maps.
void BuildEditor(benchmark::State& state, int position) {
    Document doc(position);
    std::size_t rows = 0;
    for (auto _ : state) {
        if (doc.Editor().BuildEditor(doc.host, doc.Model()) != 0) state.SkipWithError("build");
        rows = doc.Editor().Rows()->Count();
        doc.Editor().CloseEditor();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BuildEditorVelkar(benchmark::State& state) {
    BuildEditor(state, kVelkarPosition);
}
BENCHMARK(BM_BuildEditorVelkar)->Unit(benchmark::kMicrosecond);

// The KRV build measured the same way, for the per-row comparison.
void BM_BuildEditorKrvPerRow(benchmark::State& state) {
    BuildEditor(state, kKrvPosition);
}
BENCHMARK(BM_BuildEditorKrvPerRow)->Unit(benchmark::kMicrosecond);

// One run of the Velkar rules over the built rows.
void BM_VelkarRuleSet(benchmark::State& state) {
    Document doc(kVelkarPosition);
    doc.Editor().BuildEditor(doc.host, doc.Model());
    RowModel& rows = *doc.Editor().Rows();
    for (auto _ : state) StandardRuleSets().Run(kVelkarRuleSet, rows);
}
BENCHMARK(BM_VelkarRuleSet)->Unit(benchmark::kMicrosecond);

// An output event toggle posted as the grid does it, recognised after most pattern groups.
void BM_PostRowValueVelkarToggle(benchmark::State& state) {
    Document doc(kVelkarPosition);
    doc.Editor().BuildEditor(doc.host, doc.Model());
    bool on = false;
    for (auto _ : state) {
        on = !on;
        benchmark::DoNotOptimize(
            PostRowValue(doc.Editor(), doc.Model(), "Rel4_sos8", on ? "1" : "0"));
    }
}
BENCHMARK(BM_PostRowValueVelkarToggle)->Unit(benchmark::kMicrosecond);

}  // namespace
