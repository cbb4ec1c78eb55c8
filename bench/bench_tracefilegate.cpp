// The rewrite of a profile trace file of 10^6 points after a cut-off change: what the window's
// thread spends in the gate (comparison with the file, the trace's image, handing the write
// over) against the whole write, which the gate's own thread does.
#include "constants.h"
#include "profiletrace.h"
#include "tracefilegate.h"
#include "tracestore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kPoints = 1000000;

struct Rig {
    Rig()
    {
        auto* t = new ProfileTrace();
        t->setType(AT_PROFILE);
        t->filter = 800;
        t->setFilePath(dir.filePath("profile.txt"));
        for (int i = 0; i < kPoints; ++i) {
            QVector<double> p{i * 0.1, 1.234567 + (i % 977) * 0.013};
            t->appendPoint(p);
        }
        store.add(t);
        id = t->id;
        gate.write(id, TraceFileGate::Road::CutoffChange);
        gate.waitForWrites();
    }
    QTemporaryDir dir;
    TraceStore store;
    TraceFileGate gate{store};
    int id = -1;
};

// The part on the window's thread: the call returns while the file is still being written.
void BM_CutoffRewriteOnTheWindowThread1e6(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.gate.write(rig.id, TraceFileGate::Road::CutoffChange);
        state.PauseTiming();
        rig.gate.waitForWrites();
        state.ResumeTiming();
    }
}

// The whole rewrite, until the file is in place.
void BM_CutoffRewriteWhole1e6(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.gate.write(rig.id, TraceFileGate::Road::CutoffChange);
        rig.gate.waitForWrites();
    }
}

} // namespace

BENCHMARK(BM_CutoffRewriteOnTheWindowThread1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutoffRewriteWhole1e6)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
