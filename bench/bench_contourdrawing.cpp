// A drawing on a real contour tab (its window, measurements manager and tree), made as the
// operator makes it: the trace runs along a contour of lines and arcs, the "Чертёж DXF" tool
// imports a file of 10^4 or 10^5 of those entities (BM_ImportDrawing), the two clicks fit a
// drawing to the trace (BM_FitThroughSecondClick: 1000 entities on 10^5 points, 100 on 10^6),
// and a tool change or Esc comes while the fit of 1000 entities to 10^5 points runs
// (BM_ToolChangeDuringFit, BM_EscapeDuringFit).
// "longest_ms" is the longest piece of work the window's thread did for one event from the
// operator's action until its work is done, "longest_own_ms" the same less the time that thread
// waited for a core (a loaded machine does not stretch it); "done_ms" is the whole wait.
#include "compareplanedxf.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "curvesready.h"
#include "drawingmodel.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "plotwidget.h"
#include "settings.h"
#include "timingapp.h"

#include "benchdrawings.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThreadPool>

#include <limits>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

// A contour of `entities` pieces along x, in mm (benchdrawings.h).
Drawing contourDrawing(int entities)
{
    return steppedContourDrawing(entities, 180, 360);
}

// `n` points evenly along the drawing's lines and arcs, in µm, 0.2 mm above it and turned by
// 0.5° about the middle line's start, so that a fit has both its searches to make.
std::unique_ptr<ContourTrace> traceAlong(const Drawing& d, int n, double wave = 0)
{
    const double middle = d.entities[d.size() / 20 * 10].params[0]; // mm: where the clicks are
    const double turn = 0.5 * 0.017453292519943295;
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    const int per = std::max(1, n / d.size());
    for (const DrawingEntity& e : d.entities) {
        const QVector<double>& v = e.params;
        for (int i = 0; i < per; ++i) {
            const double s = (i + 0.5) / per;
            QPointF p;
            if (e.kind == DrawingKind::Line) {
                p = QPointF(v[0] + s * (v[2] - v[0]), v[1] + s * (v[3] - v[1]));
            } else {
                const double a = (v[3] + s * (v[4] - v[3])) * 0.017453292519943295;
                p = QPointF(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
            }
            const QPointF r = p - QPointF(middle, 0);
            p = QPointF(middle, 0) + QPointF(r.x() * std::cos(turn) - r.y() * std::sin(turn),
                                             r.x() * std::sin(turn) + r.y() * std::cos(turn));
            QVector<double> row{1000.0 * p.x(), 1000.0 * (p.y() + 0.2 + wave * std::sin(3.0 * p.x())), 0.0};
            t->appendPoint(row);
        }
    }
    t->postProcess();
    return t;
}

void send(QWidget* to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(to->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

// A contour tab at 1024x768 on one trace along a drawing, with the drawing's file written.
struct DrawingTab {
    DrawingTab(int entities, int points, double wave = 0)
        : entities(entities), trace(traceAlong(contourDrawing(entities), points, wave))
    {
        Settings::instance().axis_unit = 0;
        file = dir.filePath("drawing.dxf");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(dxfText(contourDrawing(entities)));
        f.close();
        const QString name = file;
        ComparePlaneDXF::setFileChooser(
            [name](QWidget*, const QString&, const QString&, const QString&) { return name; });
        window.resize(1024, 768);
        window.setTraces({trace.get()});
        window.show();
        waitForCurves(window);
        plot = window.plot();
        manager = window.measurementsManager();
        plot->replot();
    }
    QPoint pixelOf(double x, double y) const
    {
        return QPoint(qRound(plot->xAxis->coordToPixel(x)), qRound(plot->yAxis->coordToPixel(y)));
    }
    // Two moves (the marker snaps after the plot's own handlers), then the press and release.
    void click(QPoint at)
    {
        send(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(plot, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(plot, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The tool chosen and the press that imports the file.
    ComparePlaneDXF* pressImport()
    {
        manager->setMode(M_COMPARE_PLANE_DXF, true, false, QString());
        click(pixelOf(1, 0));
        return qobject_cast<ComparePlaneDXF*>(manager->current());
    }
    // Events go on until `done` or a minute.
    template <typename Done> double runUntil(Done done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QApplication::processEvents();
        return waited.nsecsElapsed() / 1e6;
    }
    // The drawing's line in its middle (one along x: an even index not after an arc).
    QVector<double> middleLine() const
    {
        return contourDrawing(entities).entities[entities / 20 * 10].params;
    }
    // Events for `ms` milliseconds.
    void runFor(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    // Every measurement deleted, the tool put down, outside the timing.
    void clear()
    {
        manager->setMode(M_NONE, true, false, QString());
        for (Measurement* m : manager->kept())
            window.deleteMeasurement(m->id());
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int entities;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<ContourTrace> trace;
    ContourAnalisisWidget window{nullptr, false};
    PlotWidget* plot = nullptr;
    MeasurementsManager* manager = nullptr;
};

// The longest events, and the longest time until the road was done.
struct Longest : LongestEvents {
    double done = 0;
    void take(double doneMs)
    {
        LongestEvents::take(*app());
        done = std::max(done, doneMs);
    }
    void report(benchmark::State& state) const
    {
        LongestEvents::report(state);
        state.counters["done_ms"] = done;
    }
};

// The press with the drawing tool until the drawing is read and placed with its snap points
// (or refused), then three pointer moves over the plot and the replots they queue.
void BM_ImportDrawing(benchmark::State& state)
{
    DrawingTab tab(int(state.range(0)), 100000);
    // The second argument 1: a file the tool reads on the window's thread (as one just under the
    // size from which it reads on a worker).
    const qint64 threshold = ComparePlaneDXF::setImportOnWorkerFrom(
        state.range(1) ? std::numeric_limits<qint64>::max() : ComparePlaneDXF::kImportOnWorkerFrom);
    Longest longest;
    for (auto _ : state) {
        app()->start();
        QElapsedTimer t;
        t.start();
        ComparePlaneDXF* m = tab.pressImport();
        tab.runUntil([m] { return !m || !m->isImporting(); });
        // The pointer goes on over the plot, the marker snapping to the drawing's points.
        for (int i = 0; i < 3; ++i)
            send(tab.plot, QEvent::MouseMove, tab.pixelOf(2 + i, 0.3), Qt::NoButton, Qt::NoButton);
        tab.runFor(50);
        app()->timing = false;
        longest.take(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (!m || !m->isImported())
            state.SkipWithError("the drawing was not imported");
        tab.clear();
        state.ResumeTiming();
    }
    longest.report(state);
    ComparePlaneDXF::setImportOnWorkerFrom(threshold);
}
BENCHMARK(BM_ImportDrawing)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A 1000-entity drawing imported and its clicks made: the trace point in the middle, then the
// drawing's corresponding corner below it.
ComparePlaneDXF* importAndFirstClick(DrawingTab& tab)
{
    ComparePlaneDXF* m = tab.pressImport();
    tab.runUntil([m] { return !m || !m->isImporting(); });
    if (!m || !m->isImported())
        return nullptr;
    // Zoomed in on the middle entity (a line along x), so that the clicks hit single points.
    const QVector<double> line = tab.middleLine();
    tab.plot->xAxis->setRange(line[0] - 3, line[0] + 4);
    tab.plot->yAxis->setRange(line[1] - 2, line[1] + 2);
    tab.plot->replot();
    tab.click(tab.pixelOf(line[0] + 0.5, line[1] + 0.2)); // the trace point
    QApplication::processEvents();
    return m->stepIndex() == 1 ? m : nullptr;
}

QPoint drawingCorner(DrawingTab& tab)
{
    const QVector<double> line = tab.middleLine();
    return tab.pixelOf(line[0] + 0.5, line[1]);
}

// The second click until the fit is in place (it runs on a pool thread), and the replot after.
void BM_FitThroughSecondClick(benchmark::State& state)
{
    DrawingTab tab(int(state.range(0)), int(state.range(1)));
    Longest longest;
    for (auto _ : state) {
        state.PauseTiming();
        ComparePlaneDXF* m = importAndFirstClick(tab);
        state.ResumeTiming();
        if (!m) {
            state.SkipWithError("the trace point was not taken");
            break;
        }
        app()->start();
        QElapsedTimer t;
        t.start();
        tab.click(drawingCorner(tab));
        tab.runUntil([m] { return m->isFinished(); });
        tab.plot->replot();
        app()->timing = false;
        longest.take(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (!m->isFinished())
            state.SkipWithError("the drawing was not fitted");
        tab.clear();
        state.ResumeTiming();
    }
    longest.report(state);
}
BENCHMARK(BM_FitThroughSecondClick)
    ->Args({1000, 100000})
    ->Args({100, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// While the fit runs (0.1 s after the second click; the trace waves 0.5 mm about the
// drawing, so the fit takes many seconds), the operator chooses another tool (`escape` false)
// or presses Esc: from then until the fit's task has ended and the window is idle.
void stopDuringFit(benchmark::State& state, bool escape)
{
    DrawingTab tab(int(state.range(0)), int(state.range(1)), 0.5);
    Longest longest;
    for (auto _ : state) {
        state.PauseTiming();
        ComparePlaneDXF* m = importAndFirstClick(tab);
        if (!m) {
            state.SkipWithError("the trace point was not taken");
            break;
        }
        tab.click(drawingCorner(tab));
        tab.runFor(100);
        if (!m->isFitting()) {
            state.SkipWithError("the fit was over before the stop");
            break;
        }
        state.ResumeTiming();
        app()->start();
        QElapsedTimer t;
        t.start();
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(tab.plot, &press);
        } else {
            tab.manager->setMode(M_VERTICAL_DISTANCE, true, false, QString());
        }
        tab.runUntil(
            [m] { return m->isFinished() && QThreadPool::globalInstance()->activeThreadCount() == 0; });
        app()->timing = false;
        longest.take(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (!m->isFinished())
            state.SkipWithError("the comparison was not settled");
        tab.clear();
        state.ResumeTiming();
    }
    longest.report(state);
}

void BM_ToolChangeDuringFit(benchmark::State& state)
{
    stopDuringFit(state, false);
}
BENCHMARK(BM_ToolChangeDuringFit)
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_EscapeDuringFit(benchmark::State& state)
{
    stopDuringFit(state, true);
}
BENCHMARK(BM_EscapeDuringFit)
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path()); // settings.ini and logs stay out of the source tree
    // The fit's progress lines are not wanted; the slow events of ZN_BENCH_TRACE are.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
