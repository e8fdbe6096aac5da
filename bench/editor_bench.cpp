// How long the parameter editor takes to show a document and to take one edit. Building must
// stay far below what a person notices, so that the largest maps stay instant too.
#include <benchmark/benchmark.h>

#include "editor_bench_support.hpp"
#include "framework/editor/edit_posting.hpp"
#include "report/report_table.hpp"

using namespace vertanum;

namespace {

using bench::Document;
using bench::kKrvPosition;

// The whole build of the KRV map (about 1 500 rows): factory images, decoding, rows.
void BM_BuildEditorKrv(benchmark::State& state) {
    bench::MeasureBuildEditor(state, kKrvPosition);
}
BENCHMARK(BM_BuildEditorKrv)->Unit(benchmark::kMicrosecond);

// One access code, the costliest edit: it is compared with every other code of the rows.
void BM_ApplyEditorKrvAccessCode(benchmark::State& state) {
    Document doc(kKrvPosition);
    doc.Build();
    int code = 0;
    std::string error;
    double refused = 0;
    for (auto _ : state) {
        code = (code + 2) % 10000;
        error.clear();
        doc.Editor().ApplyEditor("AccessCode17", std::to_string(code), error, doc.Model());
        // A code that another partition already has is refused after the same comparison.
        if (!error.empty()) ++refused;
    }
    state.counters["refused"] = refused;
}
BENCHMARK(BM_ApplyEditorKrvAccessCode)->Unit(benchmark::kMicrosecond);

// A toggle posted as the grid does it: checks, ApplyEditor, row value, Modified.
void BM_PostRowValueKrvToggle(benchmark::State& state) {
    Document doc(kKrvPosition);
    doc.Build();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        benchmark::DoNotOptimize(
            PostRowValue(doc.Editor(), doc.Model(), "Partition30_17", on ? "1" : "0"));
    }
}
BENCHMARK(BM_PostRowValueKrvToggle)->Unit(benchmark::kMicrosecond);

// The shape of the largest maps to come: 1 600 rows, most of them picks over shared lists of 256
// items, under 40 headings.
void BM_RowsOfTheLargestMapShape(benchmark::State& state) {
    const ItemList bytes = NumberItems(0, 255);
    for (auto _ : state) {
        RowModel rows;
        RowUpdateBatch batch(rows);
        for (int g = 0; g < 40; ++g) {
            Row& head =
                rows.AddCategory("Group" + std::to_string(g), "Группа " + std::to_string(g));
            for (int i = 0; i < 39; ++i) {
                rows.AddPick("Place" + std::to_string(g) + "_" + std::to_string(i),
                             "Место №" + std::to_string(i), bytes, "0", &head);
            }
        }
        benchmark::DoNotOptimize(rows.Count());
    }
}
BENCHMARK(BM_RowsOfTheLargestMapShape)->Unit(benchmark::kMicrosecond);

// Filling the report table from the KRV rows.
void BM_FillReportTableKrv(benchmark::State& state) {
    Document doc(kKrvPosition);
    doc.Build();
    ReportTable table;
    for (auto _ : state) {
        FillReportTable(*doc.Editor().Rows(), table);
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(BM_FillReportTableKrv)->Unit(benchmark::kMicrosecond);

}  // namespace
