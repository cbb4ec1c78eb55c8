// Cost of filling traces, preparing contours (in order and out of order) and computing a full
// profile-parameter table.
#include "constants.h"
#include "contourconversionpointprocessor.h"
#include "contourtrace.h"
#include "profiletrace.h"
#include "settings.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void fill(AbstractTrace& t, int n, int columns)
{
    for (int i = 0; i < n; ++i) {
        QVector<double> p{i * 0.5, 20.0 * std::sin(i * 0.003) + std::sin(i * 0.21), 1000.0};
        p.resize(columns);
        t.appendPoint(p);
    }
}
} // namespace

// Appending points through the contour conversion, as the reader task does.
static void BM_AppendContourPoints(benchmark::State& state)
{
    Settings::instance();
    for (auto _ : state) {
        ContourTrace t;
        t.addSinglePointProcessor(new ContourConversionPointProcessor);
        fill(t, int(state.range(0)), 3);
        benchmark::DoNotOptimize(t.data[0].data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendContourPoints)->Arg(10000)->Arg(100000);

// Reprocessing a contour with smoothing and tip-radius elimination (the default switches).
static void BM_ReprocessContour(benchmark::State& state)
{
    Settings::instance();
    ContourTrace t;
    fill(t, int(state.range(0)), 3);
    for (auto _ : state) {
        t.reprocess();
        benchmark::DoNotOptimize(t.data[1].data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReprocessContour)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reprocessing a contour of 10^5 rows whose x is not in order, smoothing and tip-radius
// elimination on: written from right to left (every point's window spans the whole path), and
// running back and forth over the same stretch ten times.
static void BM_ReprocessUnorderedContour(benchmark::State& state)
{
    Settings::instance();
    const int n = 100000;
    ContourTrace t;
    for (int i = 0; i < n; ++i) {
        const double x = state.range(0) == 0 ? (n - i) * 0.5 : std::abs(i % 20000 - 10000) * 0.5 + i / 20000;
        QVector<double> p{x, 20.0 * std::sin(i * 0.003) + std::sin(i * 0.21), 1000.0};
        t.appendPoint(p);
    }
    for (auto _ : state) {
        t.reprocess();
        benchmark::DoNotOptimize(t.data[1].data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReprocessUnorderedContour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 41-parameter table of a profile trace at λc = 800; the caches are cleared each time
// (one roughness and one waviness filtering per table).
static void BM_ParameterTable(benchmark::State& state)
{
    Settings& s = Settings::instance();
    s.enabledParams = profileParamNames;
    s.enabled_params_count = profileParamNames.size();
    ProfileTrace t;
    fill(t, int(state.range(0)), 2);
    t.postProcess();
    t.filter = 800;
    for (auto _ : state) {
        t.clearFilterCache();
        benchmark::DoNotOptimize(t.params().size());
    }
}
BENCHMARK(BM_ParameterTable)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
