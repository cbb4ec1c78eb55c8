// Reading and writing a contour trace text file of 10^6 points.
#include "constants.h"
#include "contourtrace.h"
#include "filebytes.h"
#include "filedataprovider.h"
#include "tracetextformat.h"
#include "tracefilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kPoints = 1000000;

std::unique_ptr<ContourTrace> makeTrace()
{
    auto t = std::make_unique<ContourTrace>();
    t->setType(AT_CONTOUR);
    for (int i = 0; i < kPoints; ++i) {
        QVector<double> p{i * 0.5, 1234.567891 + (i % 977) * 0.013, 2000000.0 + (i % 4099) * 1.001};
        t->appendPoint(p);
    }
    return t;
}

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_WriteContour1e6(benchmark::State& state)
{
    auto trace = makeTrace();
    const QString path = scratch().filePath("write.txt");
    for (auto _ : state) {
        if (!saveTraceToFile(path, trace.get()))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["bytes"] = double(QFile(path).size());
}

// The whole read as the application does it: the source's task reads, post-processes and
// prepares the contour (conversion, spreading, smoothing, tip-radius elimination).
void BM_ReadContour1e6(benchmark::State& state)
{
    const QString path = scratch().filePath("read.txt");
    {
        auto trace = makeTrace();
        saveTraceToFile(path, trace.get());
    }
    for (auto _ : state) {
        ContourTrace t;
        t.setType(AT_CONTOUR);
        FileDataProvider p(path);
        p.start(&t);
        p.waitForFinished();
        if (t.getRawDataUnlocked()->at(0).size() != kPoints)
            state.SkipWithError("wrong point count");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The parse alone: the file's bytes to the three columns of numbers.
void BM_ParseContour1e6(benchmark::State& state)
{
    const QString path = scratch().filePath("parse.txt");
    {
        auto trace = makeTrace();
        saveTraceToFile(path, trace.get());
    }
    for (auto _ : state) {
        const FileBytes bytes(path);
        const TraceTextFormat::File file = TraceTextFormat::parse(bytes.data(), bytes.size());
        const TraceData rows = TraceTextFormat::rows(file.main, 3);
        if (rows[0].size() != kPoints)
            state.SkipWithError("wrong point count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_ParseContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Settings and logs of the benchmark stay in a scratch folder.
    QDir::setCurrent(scratch().path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
