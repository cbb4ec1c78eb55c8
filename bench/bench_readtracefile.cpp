// Reading trace text files of 10^6 points through the file source, as the application does: the
// reader alone (from the start to the last point appended) and the whole read (with the
// post-processing and, for a contour, its preparation), of a contour file and of a profile file.
//
// Each iteration first reads the same bytes with a plain loop of std::from_chars (lines found
// with memchr, the numbers split at blanks), then through the source; the reported time is the
// source's, `vs_from_chars` the ratio of the two summed over the run. Both run in the same
// process one after the other, so the ratio holds on a loaded machine where the times alone do
// not. The throughput (`bytes_per_second`) is that of the source.
#include "constants.h"
#include "contourtrace.h"
#include "filebytes.h"
#include "filedataprovider.h"
#include "profiletrace.h"
#include "tracefilewriter.h"
#include "wholetracechain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchscratch.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kPoints = 1000000;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The benchmark's files (benchscratch.h).
QTemporaryDir& scratch()
{
    return benchScratch();
}

// A contour file (x, probe, console) as the instrument writes one: about 25 MB.
QString contourFile()
{
    const QString path = scratch().filePath("contour.txt");
    if (!QFile::exists(path)) {
        ContourTrace t;
        t.setType(AT_CONTOUR);
        for (int i = 0; i < kPoints; ++i) {
            QVector<double> p{i * 0.5, std::round((1234.567 + (i % 977) * 0.013) * 1000) / 1000,
                              2000000.0 + (i % 4099)};
            t.appendPoint(p);
        }
        saveTraceToFile(path, &t);
    }
    return path;
}

// A profile file: a waviness, a roughness and a little noise over a 0.25 µm step.
QString profileFile()
{
    const QString path = scratch().filePath("profile.txt");
    if (!QFile::exists(path)) {
        ProfileTrace t;
        t.setType(AT_PROFILE);
        TraceData columns(t.columnCount());
        for (QVector<double>& c : columns)
            c.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double x = i * 0.25;
            columns[0][i] = x;
            columns[1][i] =
                3.0 * std::sin(x * 1e-4) + 0.8 * std::sin(x * 0.037) + 0.01 * ((i % 101) * 37 % 101) / 101.0;
        }
        t.appendPoints(columns);
        saveTraceToFile(path, &t);
    }
    return path;
}

// The plain reading of the same bytes: every number of every row that starts with a digit or a
// sign (header lines start with a letter), in columns.
void readPlain(const QString& path)
{
    const FileBytes bytes(path);
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    std::vector<std::vector<double>> columns(3);
    for (auto& c : columns)
        c.reserve(kPoints);
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!eol)
            eol = end;
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            const char* q = p;
            for (std::size_t c = 0; q < eol; ++c) {
                while (q < eol && (*q == ' ' || *q == '\t' || *q == '\r'))
                    ++q;
                if (q == eol)
                    break;
                double v = 0;
                q = std::from_chars(q, eol, v).ptr;
                if (c < columns.size())
                    columns[c].push_back(v);
            }
        }
        p = eol + 1;
    }
    benchmark::DoNotOptimize(columns.data());
}

// The file source with the moment its reader ended (every point appended, before the
// post-processing) noted.
class TimedSource : public FileDataProvider
{
public:
    using FileDataProvider::FileDataProvider;
    Clock::time_point readerEnd;

protected:
    bool obtainData() override
    {
        const bool ok = FileDataProvider::obtainData();
        readerEnd = Clock::now();
        return ok;
    }
};

enum class Part { Reader, Whole };

template <class Trace> void readTraceFile(benchmark::State& state, const QString& path, Part part)
{
    const double bytes = double(QFileInfo(path).size());
    double plain = 0.0, source = 0.0;
    for (auto _ : state) {
        const Clock::time_point p0 = Clock::now();
        readPlain(path);
        plain += secondsSince(p0, Clock::now());

        Trace t;
        t.setType(std::is_same<Trace, ContourTrace>::value ? AT_CONTOUR : AT_PROFILE);
        if constexpr (std::is_same<Trace, ContourTrace>::value) {
            t.copyCalibrationFromSettings();
        } else {
            // The profile window's chain in roughness: the filter and the zeroing.
            ProcessingControls controls;
            controls.profileMode = 1;
            installProcessingChain(&t, processingChain(AT_PROFILE, controls, 800.0));
        }
        TimedSource s(path);
        const Clock::time_point t0 = Clock::now();
        s.start(&t);
        s.waitForFinished();
        const double took = secondsSince(t0, part == Part::Reader ? s.readerEnd : Clock::now());
        source += took;
        state.SetIterationTime(took);
        if (t.getRawDataUnlocked()->at(0).size() != kPoints)
            state.SkipWithError("wrong point count");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["MB"] = bytes / 1e6;
    state.counters["vs_from_chars"] = plain > 0 ? source / plain : 0.0;
    state.counters["from_chars_MBps"] = plain > 0 ? bytes * double(state.iterations()) / plain / 1e6 : 0.0;
}

// The plain reading alone, for its own throughput.
void BM_ReadTraceFileBaselineContour(benchmark::State& state)
{
    const QString path = contourFile();
    for (auto _ : state)
        readPlain(path);
    state.SetBytesProcessed(int64_t(state.iterations() * QFileInfo(path).size()));
}
void BM_ReadTraceFileReaderContour(benchmark::State& state)
{
    readTraceFile<ContourTrace>(state, contourFile(), Part::Reader);
}
void BM_ReadTraceFileWholeContour(benchmark::State& state)
{
    readTraceFile<ContourTrace>(state, contourFile(), Part::Whole);
}
void BM_ReadTraceFileBaselineProfile(benchmark::State& state)
{
    const QString path = profileFile();
    for (auto _ : state)
        readPlain(path);
    state.SetBytesProcessed(int64_t(state.iterations() * QFileInfo(path).size()));
}
void BM_ReadTraceFileReaderProfile(benchmark::State& state)
{
    readTraceFile<ProfileTrace>(state, profileFile(), Part::Reader);
}
void BM_ReadTraceFileWholeProfile(benchmark::State& state)
{
    readTraceFile<ProfileTrace>(state, profileFile(), Part::Whole);
}

BENCHMARK(BM_ReadTraceFileBaselineContour)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadTraceFileReaderContour)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_ReadTraceFileWholeContour)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_ReadTraceFileBaselineProfile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadTraceFileReaderProfile)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_ReadTraceFileWholeProfile)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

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
