// Joining two contour traces of 10^5 points each (target: well under 2 s per join).
#include "tracejoin.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// 10^5 points of one surface from `from` with 0.5 µm steps, moved by (dx, dy).
TraceData scan(double from, double dx, double dy)
{
    TraceData d(2);
    d[0].reserve(100000);
    d[1].reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const double x = from + i * 0.5;
        d[0].append(x + dx);
        d[1].append(30 * std::sin(x / 170.0) + 12 * std::sin(x / 53.0 + 1) + 0.002 * x + dy);
    }
    return d;
}

// Left 0–50 mm, right 40–90 mm moved by (+5000, +200) µm; overlap in mm from the argument
// (60 mm: the whole left trace is the tail).
void BM_JoinTraces(benchmark::State& state)
{
    const TraceData left = scan(0, 0, 0);
    const TraceData right = scan(40000, 5000, 200);
    const double overlapMm = double(state.range(0));
    for (auto _ : state) {
        TraceJoin::Result r = TraceJoin::join(left, right, overlapMm);
        benchmark::DoNotOptimize(r.joined.data());
        if (!r.ok)
            state.SkipWithError("join refused");
    }
}
BENCHMARK(BM_JoinTraces)->Arg(2)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
