// Throughput of the instrument link: the packet and frame decoders alone, and whole contour traces
// streamed by the simulated instrument through a pseudo-terminal into Device's reader task.
#include "device.h"
#include "settings.h"
#include "simulatedinstrument.h"
#include "streamdecoder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>

static void BM_DecodePacket(benchmark::State& state)
{
    // The simulator's packet with its first byte dropped by mid(1), so decodePacket gets only the
    // bytes that follow it.
    const QByteArray packet = SimulatedInstrument::contourPacket(1234, 56789, 4321, 0, 2).mid(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePacket(packet));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodePacket);

static void BM_MatchFrame(benchmark::State& state)
{
    // The literal is split after \x02 because a following B would otherwise be read as part of the
    // hex escape.
    const QByteArray windows[] = {"Z\x01\x02\x03", "ST\x10\x27",
                                  "B\x01\x02"
                                  "B",
                                  "abcd"};
    int i = 0;
    // i++ & 3 cycles the index 0, 1, 2, 3, 0…, so successive calls alternate among the four
    // windows.
    for (auto _ : state)
        benchmark::DoNotOptimize(matchFrame(windows[i++ & 3]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchFrame);

// Points per second from the simulator's writes to Device::dataRecieved on the reader task.
static void BM_LiveContourTrace(benchmark::State& state)
{
    const int points = int(state.range(0));
    SimulatedInstrument sim(SimulatedInstrument::Kind::Contour);
    DeviceTiming timing;
    timing.firstSearchMs = 0;
    Device device(sim.enumerator(), timing);
    std::atomic<int> received{0};
    // A direct connection runs the counter on the reader task's thread that emits, which is why
    // received is atomic while the main thread reads it.
    QObject::connect(
        &device, &Device::dataRecieved, &device, [&](double, double, double, int) { ++received; },
        Qt::DirectConnection);
    if (!sim.waitForReceived("CO", 10000)) {
        state.SkipWithError("instrument not found");
        return;
    }
    QByteArray trace;
    int x0 = 0;
    for (auto _ : state) {
        // Building the trace is left out of the time; x0 keeps growing, so with 20000 points the
        // second iteration's x runs from 20000 to 39999.
        state.PauseTiming();
        trace.clear();
        for (int i = 0; i < points; ++i)
            trace += SimulatedInstrument::contourPacket(i % 1000, 100000, x0 + i, 0, 2);
        x0 += points;
        const int target = received + points; // alarm 2 on every packet: all are recorded
        state.ResumeTiming();
        sim.send(trace);
        QElapsedTimer guard;
        guard.start();
        // Waits until every packet sent this iteration has arrived, pumping events 1 ms at a time;
        // after 30 s it gives up and the iteration ends short without an error.
        while (received < target && guard.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetBytesProcessed(state.iterations() * points * 14);
}
BENCHMARK(BM_LiveContourTrace)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
