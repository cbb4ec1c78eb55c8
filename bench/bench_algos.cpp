// Speed of the numeric library on synthetic profiles of 10^4, 10^5 and 10^6 points:
// the roughness Gaussian filter, all 41 profile parameters, the nearest-distance sum.
#include "filters.h"
#include "geometry.h"
#include "parameters.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace
{

// A ground surface: a few wavelengths, a slight form and noise, over 5 cut-offs of 800 µm
// plus the two half cut-offs the filter trims.
TraceData syntheticProfile(int count, unsigned seed = 1)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0, 0.05);
    const double pi = 3.141592653589793;
    const double length = 4800;
    TraceData p(2);
    p[0].resize(count);
    p[1].resize(count);
    for (int i = 0; i < count; ++i) {
        const double x = length * i / (count - 1);
        p[0][i] = x;
        p[1][i] = 0.8 * std::sin(2 * pi * x / 97) + 0.3 * std::sin(2 * pi * x / 31) +
                  2 * std::sin(2 * pi * x / 3000) + 1e-4 * x + noise(gen);
    }
    return p;
}

using Param = double (*)(const TraceData&, double);
const Param allParams[] = {Algos::calcRa,     Algos::calcRmax, Algos::calcRp,  Algos::calcRv,
                           Algos::calcRz,     Algos::calcRc,   Algos::calcRt,  Algos::calcRq,
                           Algos::calcRsk,    Algos::calcRku,  Algos::calcRSm, Algos::calcRDeltaQ,
                           Algos::calcRDeltaA};

void BM_RoughnessFilter(benchmark::State& state)
{
    const TraceData p = syntheticProfile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Algos::gaussFilter(p, 800, Algos::shortCutoffFor(800)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoughnessFilter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The 41 parameters: 13 functions on each of the roughness, waviness and primary profiles,
// plus R3z and D on the roughness profile. The filtered profiles are computed once, outside;
// the windows and mean lines of each profile once per round.
void BM_AllParameters(benchmark::State& state)
{
    const TraceData primary = syntheticProfile(int(state.range(0)));
    const TraceData roughness = Algos::gaussFilter(primary, 800, Algos::shortCutoffFor(800));
    const TraceData waviness = Algos::gaussFilter(primary, 800, 1600);
    for (auto _ : state) {
        // Fresh copies each time: the parameters share their windows and lines per profile, and
        // nothing of an earlier round may be found again.
        state.PauseTiming();
        TraceData r = roughness, w = waviness, p = primary;
        for (TraceData* t : {&r, &w, &p})
            for (QVector<double>& column : *t)
                column.detach();
        state.ResumeTiming();
        double sum = 0;
        for (const TraceData* profile : {&r, &w, &p})
            for (Param f : allParams)
                sum += f(*profile, 800);
        sum += Algos::calcR3z(r, 800) + Algos::calcD(r, 800);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllParameters)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Two traces of the same surface, the second shifted as before a join.
void BM_NearestDistances(benchmark::State& state)
{
    const TraceData a = syntheticProfile(int(state.range(0)), 1);
    TraceData b = syntheticProfile(int(state.range(0)), 2);
    for (double& x : b[0])
        x += 0.37;
    for (double& y : b[1])
        y += 0.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(Algos::sumOfNearestDistances(a, b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NearestDistances)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
