// Reading and writing a contour trace text file of 10^6 points: the parse alone (and plain
// strtod / from_chars readers of the same bytes as baselines), the contour preparation alone,
// the reader alone (the read without the preparation) and the whole read as the application
// does it; the whole read of a plain file of 7·10^4 rows whose x is not in order.
#include "byteblocks.h"
#include "constants.h"
#include "contourtrace.h"
#include "filebytes.h"
#include "filedataprovider.h"
#include "settings.h"
#include "tracefilewriter.h"
#include "tracetextformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchscratch.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The benchmark's files (benchscratch.h).
QTemporaryDir& scratch()
{
    return benchScratch();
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

// The whole read of a plain file of 7·10^4 rows whose x runs from right to left (first argument
// 0) or back and forth over one stretch (1), as the application reads it: every point's window
// of the tip-radius elimination then spans much of the trace.
void BM_ReadUnorderedContour7e4(benchmark::State& state)
{
    constexpr int rows = 70000;
    const QString path = scratch().filePath(QStringLiteral("unordered%1.txt").arg(state.range(0)));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray text;
        for (int i = 0; i < rows; ++i) {
            const double x =
                state.range(0) == 0 ? (rows - i) * 0.5 : std::abs(i % 20000 - 10000) * 0.5 + i / 20000;
            text += QByteArray::number(x, 'f', 3) + '\t' +
                    QByteArray::number(1234.5 + (i % 977) * 0.013, 'f', 3) + "\t2000000\n";
        }
        f.write(text);
    }
    for (auto _ : state) {
        ContourTrace t;
        t.setType(AT_CONTOUR);
        FileDataProvider p(path);
        p.start(&t);
        p.waitForFinished();
        if (t.getRawDataUnlocked()->at(0).size() != rows)
            state.SkipWithError("wrong point count");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The reader alone: the same read with the contour preparation's smoothing and tip-radius
// elimination switched off in the settings, so the task reads, checks, fingerprints and appends
// the points (and spreads equal abscissas); the figure to hold against pandas' read_csv.
void BM_ReadContourPoints1e6(benchmark::State& state)
{
    const QString path = scratch().filePath("readpoints.txt");
    {
        auto trace = makeTrace();
        saveTraceToFile(path, trace.get());
    }
    Settings& settings = Settings::instance();
    const bool smoothing = settings.is_disabled_gauss_filter;
    const bool elimination = settings.is_disabled_radius_elimination;
    settings.is_disabled_gauss_filter = false;
    settings.is_disabled_radius_elimination = false;
    for (auto _ : state) {
        ContourTrace t;
        t.setType(AT_CONTOUR);
        FileDataProvider p(path);
        p.start(&t);
        p.waitForFinished();
        if (t.getRawDataUnlocked()->at(0).size() != kPoints)
            state.SkipWithError("wrong point count");
    }
    settings.is_disabled_gauss_filter = smoothing;
    settings.is_disabled_radius_elimination = elimination;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The parse alone: the file's bytes to the three columns of numbers, as the reader does it (one
// walk over the blocks for the fingerprint and the rows' extent, then the rows on several threads).
void BM_ParseContour1e6(benchmark::State& state)
{
    const QString path = scratch().filePath("parse.txt");
    {
        auto trace = makeTrace();
        saveTraceToFile(path, trace.get());
    }
    for (auto _ : state) {
        const FileBytes bytes(path);
        const ByteBlocks blocks = scanByteBlocks(bytes.data(), bytes.size());
        const TraceTextFormat::File file = TraceTextFormat::parse(bytes.data(), bytes.size(), &blocks);
        const TraceData rows = TraceTextFormat::rows(file.main, 3);
        benchmark::DoNotOptimize(bytes.facts(blocks));
        if (rows[0].size() != kPoints)
            state.SkipWithError("wrong point count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Baselines for the parse, on the same bytes: the C library's strtod and the C++ library's
// from_chars reading the three numbers of every row (lines found with memchr), as a plain
// reader would. pandas' read_csv of the same file is the outside figure to compare with (run
// with ZN_BENCH_KEEP_FILES set to keep the file).
template <bool FromChars> void parseBaseline(benchmark::State& state)
{
    const QString path = scratch().filePath("baseline.txt");
    {
        auto trace = makeTrace();
        saveTraceToFile(path, trace.get());
    }
    for (auto _ : state) {
        const FileBytes bytes(path);
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        std::vector<double> columns[3];
        for (auto& c : columns)
            c.reserve(kPoints);
        while (p < end) {
            const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!eol)
                eol = end;
            if (*p >= '0' && *p <= '9') { // a row (header lines start with a letter)
                const char* q = p;
                for (auto& c : columns) {
                    double v = 0;
                    if constexpr (FromChars) {
                        while (q < eol && (*q == ' ' || *q == '\t'))
                            ++q;
                        q = std::from_chars(q, eol, v).ptr;
                    } else {
                        char* next = nullptr;
                        v = std::strtod(q, &next);
                        q = next;
                    }
                    c.push_back(v);
                }
            }
            p = eol + 1;
        }
        if (columns[0].size() != std::size_t(kPoints))
            state.SkipWithError("wrong point count");
        benchmark::DoNotOptimize(columns);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_ParseBaselineStrtod(benchmark::State& state)
{
    parseBaseline<false>(state);
}
void BM_ParseBaselineFromChars(benchmark::State& state)
{
    parseBaseline<true>(state);
}

// The contour preparation alone (spreading, smoothing, tip-radius elimination) of 10^6 points.
void BM_PrepareContour1e6(benchmark::State& state)
{
    const QString path = scratch().filePath("prepare.txt");
    {
        auto trace = makeTrace();
        saveTraceToFile(path, trace.get());
    }
    ContourTrace t; // read as the application reads it: converted points
    t.setType(AT_CONTOUR);
    {
        FileDataProvider p(path);
        p.start(&t);
        p.waitForFinished();
    }
    for (auto _ : state) {
        t.postProcess(); // the data back to the appended points
        t.prepareData();
        benchmark::DoNotOptimize(t.getRawDataUnlocked());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Wall time: the parse and the preparation use several threads, which a per-thread CPU time
// would not count.
BENCHMARK(BM_ParseBaselineStrtod)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ParseBaselineFromChars)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ParseContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PrepareContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadContourPoints1e6)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadContour1e6)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadUnorderedContour7e4)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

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
