// How long the general Dorimen panel's map takes to show a document, to run its rules once and to
// take an edit that arms them.
#include <benchmark/benchmark.h>

#include "framework/device_registry.hpp"
#include "framework/editor/dependency_timer.hpp"
#include "framework/editor/edit_posting.hpp"
#include "framework/editor/editor_host.hpp"
#include "framework/editor/editor_list.hpp"
#include "framework/messages.hpp"

using namespace vertanum;

namespace {

constexpr int kDorimenPosition = 15;

struct Document {
    RecordingMessages messages;
    DeviceRegistry registry{DeviceContext{&messages, nullptr}};
    DependencyTimer timer;
    EditorList editors{&timer};
    HeadlessEditorHost host;
    Document() { registry.BuildDeviceRegistry(); }
    TDevices& Model() { return *registry.At(kDorimenPosition); }
    TInsDevices& Editor() { return *editors.At(kDorimenPosition); }
};

// The whole build of the Dorimen map: factory images, the Apollo backup, decoding, rows.
void BM_BuildEditorDorimen(benchmark::State& state) {
    Document doc;
    std::size_t rows = 0;
    for (auto _ : state) {
        if (doc.Editor().BuildEditor(doc.host, doc.Model()) != 0) state.SkipWithError("build");
        rows = doc.Editor().Rows()->Count();
        doc.Editor().CloseEditor();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BuildEditorDorimen)->Unit(benchmark::kMicrosecond);

// One run of the rules over the built rows, as the timer fires it after an edit.
void BM_DorimenRules(benchmark::State& state) {
    Document doc;
    doc.Editor().BuildEditor(doc.host, doc.Model());
    for (auto _ : state) {
        doc.timer.Arm(kDorimenRuleSet);
        doc.timer.Fire(doc.Editor().Rows());
    }
}
BENCHMARK(BM_DorimenRules)->Unit(benchmark::kMicrosecond);

// A loop type posted as the grid does it, then the rules it arms.
void BM_PostLoopTypeAndRunRules(benchmark::State& state) {
    Document doc;
    doc.Editor().BuildEditor(doc.host, doc.Model());
    bool fire = false;
    for (auto _ : state) {
        fire = !fire;
        PostRowValue(doc.Editor(), doc.Model(), "Type_sl2",
                     fire ? "Пожарный активный" : "Охранный");
        doc.timer.Fire(doc.Editor().Rows());
    }
}
BENCHMARK(BM_PostLoopTypeAndRunRules)->Unit(benchmark::kMicrosecond);

}  // namespace
