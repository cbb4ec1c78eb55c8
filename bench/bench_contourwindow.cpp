// The contour window with long traces: opening a tab on three contour traces of 10^5 points
// each (curves, fit, first paint), and one mouse move over its plot with 30 finished
// measurements on it (every measurement's handlers, the reference-point snapping, the replot;
// the trace curves paint their kept pictures: "trace_pictures" counts how often they were made),
// and the contour protocol of that tab with 9 measurement rows, written over the previous one
// with the real pandoc: a timer ticks every 5 ms on the window's thread meanwhile, and
// "longest_hold_ms" is the longest the window's thread went without coming back to it.
//
// The value labels on a crowded contour tab (BM_LabelPlacement*): one trace of 10^3, 10^5 or
// 10^6 points with one "Отклонение от прямой" over 80 % of it and 26 "Высота" along it, 27
// measurements with their labels, all made with the mouse as an operator makes them. Then the
// operator adds one more height (three clicks), moves the pointer with the height tool chosen,
// or the tab is replotted; a height is deleted again; the pointer sweeps over the labels with a
// height half drawn (its value following the pointer). "longest_ms" is the longest piece of work
// the window's thread did for one event (the queued replots included), "longest_cpu_ms" the same
// in that thread's CPU time, and "longest_own_ms" its wall time less the time the thread waited
// for a core, which a loaded machine does not stretch.
#include "abstracttrace.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "crowdedtab.h"
#include "curvesready.h"
#include "desktopintegration.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "protocolhold.h"
#include "reportgenerator.h"
#include "reportsaving.h"
#include "settings.h"
#include "timingapp.h"
#include "tracecurve.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

const int kPoints = 100000;

std::unique_ptr<ContourTrace> makeTrace(double shift, int points = kPoints)
{
    return makeWaveTrace(points, shift);
}

std::vector<std::unique_ptr<ContourTrace>>& traces()
{
    static std::vector<std::unique_ptr<ContourTrace>> all;
    if (all.empty())
        for (int i = 0; i < 3; ++i)
            all.push_back(makeTrace(i * 5000.0));
    return all;
}

QVector<TraceRef> shown()
{
    QVector<TraceRef> v;
    for (auto& t : traces())
        v.append(t.get());
    return v;
}

void BM_OpenWindowThreeTraces(benchmark::State& state)
{
    shown();
    for (auto _ : state) {
        ContourAnalisisWidget w(nullptr, false);
        w.resize(1400, 900);
        w.setTraces(shown());
        w.show();
        waitForCurves(w);
        w.plot()->replot();
        benchmark::DoNotOptimize(w.traceCurves().size());
    }
}
BENCHMARK(BM_OpenWindowThreeTraces)->Unit(benchmark::kMillisecond);

void BM_MouseMoveThirtyMeasurements(benchmark::State& state)
{
    ContourAnalisisWidget w(nullptr, false);
    w.resize(1400, 900);
    w.setTraces(shown());
    w.show();
    waitForCurves(w);
    PlotWidget* plot = w.plot();
    MeasurementsManager* m = w.measurementsManager();
    // 30 finished click points and lines along the first trace.
    const int tools[] = {M_CLICK_POINT, M_CLICK_HORIZONTAL_LINE, M_CLICK_VERTICAL_LINE};
    for (int i = 0; i < 30; ++i) {
        m->setMode(tools[i % 3], true, false, QString());
        const double x = 3.0 + 3.0 * i;
        const QPoint px(qRound(plot->xAxis->coordToPixel(x)),
                        qRound(plot->yAxis->coordToPixel(2.0 * std::sin(x * 1000.0 / 7000.0))));
        send(plot, QEvent::MouseMove, px, Qt::NoButton, Qt::NoButton);
        send(plot, QEvent::MouseMove, px, Qt::NoButton, Qt::NoButton);
        send(plot, QEvent::MouseButtonPress, px, Qt::LeftButton, Qt::LeftButton);
        send(plot, QEvent::MouseButtonRelease, px, Qt::LeftButton, Qt::NoButton);
    }
    m->setMode(M_REGULAR_RADIUS, true, false, QString());
    state.counters["kept"] = m->kept().size();
    int step = 0;
    for (auto _ : state) {
        const QPoint px(200 + (step % 400), 300 + (step % 7));
        ++step;
        send(plot, QEvent::MouseMove, px, Qt::NoButton, Qt::NoButton);
        plot->replot(); // the refresh-hint replot queued by the move, done now
    }
    int renders = 0;
    for (QCPCurve* c : w.traceCurves())
        if (auto* t = qobject_cast<TraceCurve*>(c))
            renders += t->pictureRenders();
    state.counters["trace_pictures"] = renders;
}
BENCHMARK(BM_MouseMoveThirtyMeasurements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContourProtocolOnTheWindowThread(benchmark::State& state)
{
    const ScratchReportsFolder folder;
    ContourAnalisisWidget w(nullptr, false);
    w.resize(1400, 900);
    w.setTraces(shown());
    w.show();
    waitForCurves(w);
    MeasurementTreeWidget* tree = w.tree();
    for (int i = 0; i < 9; ++i) {
        auto* row = new QTreeWidgetItem(i % 2 ? tree->radiiGroup : tree->lengthsGroup);
        row->setText(0, i % 2 ? QStringLiteral("Радиус") : QStringLiteral("Горизонтальное расстояние"));
        row->setText(1, QStringLiteral("%1,2500мм").arg(i + 1));
    }
    const QString chosen = QDir::current().filePath(QStringLiteral("protocol"));
    measureProtocolHold(state, chosen, [&] { w.saveReport(nullptr); });
}
BENCHMARK(BM_ContourProtocolOnTheWindowThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

// The trace's height in mm at x mm (makeTrace without its shift).
// A contour tab on one trace of a given length with the 27 measurements of the label benchmarks
// (crowdedtab.h), the trace its own.
struct OwnedTrace {
    std::unique_ptr<ContourTrace> trace;
};
struct LabelTab : OwnedTrace, CrowdedTab {
    explicit LabelTab(int points)
        : OwnedTrace{makeWaveTrace(points)}, CrowdedTab(trace.get(), QSize(1400, 900)), points(points)
    {
    }
    int points;
};

// One tab at a time (a long trace each), gone before the application.
std::unique_ptr<LabelTab> tabInUse;

CrowdedTab& crowdedTab(int points)
{
    if (!tabInUse || tabInUse->points != points) {
        tabInUse.reset();
        // What the tab gone left to be deleted goes now, not inside a timed event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tabInUse = std::make_unique<LabelTab>(points);
        QApplication::processEvents();
    }
    return *tabInUse;
}

// The longest event of the timed stretches so far, kept across iterations.
void reportLongest(benchmark::State& state, const LongestEvents& l, const CrowdedTab& tab)
{
    l.report(state);
    state.counters["measurements"] = double(tab.manager->kept().size());
}

// One more height on the crowded tab (its three clicks and the replots they queue), then taken
// away again outside the timing.
void BM_LabelPlacementAddMeasurement(benchmark::State& state)
{
    CrowdedTab& tab = crowdedTab(int(state.range(0)));
    LongestEvents longest;
    int round = 0;
    for (auto _ : state) {
        app()->start();
        tab.addHeight(13.4 + 2.9 * (round++ % 25));
        app()->timing = false;
        longest.take(*app());
        state.PauseTiming();
        Measurement* added = tab.manager->current();
        if (!added || !added->isFinished())
            state.SkipWithError("the height was not finished");
        else
            tab.manager->removeMeasurement(added->id());
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportLongest(state, longest, tab);
}
BENCHMARK(BM_LabelPlacementAddMeasurement)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// One pointer move over the crowded tab with the height tool chosen (the marker snaps, the
// reference points are searched), and the replot it queues.
void BM_LabelPlacementPointerMove(benchmark::State& state)
{
    CrowdedTab& tab = crowdedTab(int(state.range(0)));
    tab.manager->setMode(M_VERTICAL_DISTANCE, true, false, QString());
    LongestEvents longest;
    int step = 0;
    for (auto _ : state) {
        const QPoint at = tab.pixelOf(11.0 + 0.37 * (step % 200), 2.5 - 0.05 * (step % 97));
        ++step;
        app()->start();
        send(tab.plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QApplication::processEvents();
        app()->timing = false;
        longest.take(*app());
    }
    reportLongest(state, longest, tab);
}
BENCHMARK(BM_LabelPlacementPointerMove)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

// One replot of the crowded tab, nothing changed.
void BM_LabelPlacementReplot(benchmark::State& state)
{
    CrowdedTab& tab = crowdedTab(int(state.range(0)));
    LongestEvents longest;
    for (auto _ : state) {
        const OwnTimer t;
        tab.plot->replot();
        longest.take(t);
    }
    reportLongest(state, longest, tab);
}
BENCHMARK(BM_LabelPlacementReplot)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// One height added outside the timing, then deleted from the crowded tab (its row, its items,
// the labels near it placed again and the replot): the longest figures are those of the whole
// deletion, which is at least its longest event.
void BM_LabelPlacementDeleteMeasurement(benchmark::State& state)
{
    CrowdedTab& tab = crowdedTab(int(state.range(0)));
    LongestEvents longest;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tab.addHeight(13.4 + 2.9 * (round++ % 25));
        Measurement* added = tab.manager->current();
        if (!added || !added->isFinished()) {
            state.SkipWithError("the height was not finished");
            break;
        }
        QApplication::processEvents();
        state.ResumeTiming();
        // The removal and what it leaves to the event loop (the measurement deleted later, the
        // queued replot), timed as one piece as well as event by event.
        const OwnTimer whole;
        app()->start();
        tab.manager->removeMeasurement(added->id());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        tab.plot->replot();
        app()->timing = false;
        longest.take(*app());
        longest.take(whole);
    }
    reportLongest(state, longest, tab);
}
BENCHMARK(BM_LabelPlacementDeleteMeasurement)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// A pointer sweep over the 27 labels with a measurement half drawn: a height whose two points
// are taken, its value following the pointer (the label placed again at every move among the
// others), each move and the replot it queues.
void BM_LabelPlacementSweepHalfDrawn(benchmark::State& state)
{
    CrowdedTab& tab = crowdedTab(int(state.range(0)));
    tab.manager->setMode(M_VERTICAL_DISTANCE, true, false, QString());
    tab.click(tab.pixelOf(40.0, traceHeight(40.0)));
    tab.click(tab.pixelOf(41.4, traceHeight(41.4)));
    Measurement* drawn = tab.manager->current();
    LongestEvents longest;
    int step = 0;
    for (auto _ : state) {
        const QPoint at = tab.pixelOf(11.0 + 0.4 * (step % 200), 2.5 - 0.05 * (step % 97));
        ++step;
        app()->start();
        send(tab.plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QApplication::processEvents();
        app()->timing = false;
        longest.take(*app());
    }
    reportLongest(state, longest, tab);
    // Taken away again: the tool change settles it, then it goes.
    tab.manager->setMode(M_NONE, true, false, QString());
    if (drawn && tab.manager->kept().contains(drawn))
        tab.manager->removeMeasurement(drawn->id());
    QApplication::processEvents();
}
BENCHMARK(BM_LabelPlacementSweepHalfDrawn)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tabInUse.reset();
    benchmark::Shutdown();
    return 0;
}
