// The drawing comparison: reading a DXF of 10^4 entities (the reader alone), importing 10^3 and
// 10^4 entities through the measurement (plot items and snap points of each entity) and
// deleting them again, one mouse move over a contour plot that shows a placed drawing of 10^3
// or 10^4 entities (snapping, marker, measurement and replot), and the rotation and shift fits
// of a 10^4-point trace against a 1000-entity drawing, alone and through the operator's
// second click until the fit is in place (the longest event of the window's thread meanwhile:
// the fit itself runs on a pool thread). Offscreen.
#include "compareplanedxf.h"
#include "drawingfit.h"
#include "drawingstore.h"
#include "dxfreader.h"
#include "plotwidget.h"
#include "reperpoint.h"
#include "reperpointcontroller.h"
#include "timingapp.h"

#include <settings.h>

#include "benchdrawings.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

// A contour of `entities` pieces along x, in mm (benchdrawings.h).
Drawing contourDrawing(int entities)
{
    return steppedContourDrawing(entities, 0, 180);
}

// n points evenly along the drawing's lines and arcs.
QVector<QPointF> traceAlong(const Drawing& d, int n)
{
    QVector<QPointF> pts;
    const int per = std::max(1, n / d.size());
    for (const DrawingEntity& e : d.entities) {
        const QVector<double>& v = e.params;
        for (int i = 0; i < per; ++i) {
            const double t = (i + 0.5) / per;
            if (e.kind == DrawingKind::Line) {
                pts << QPointF(v[0] + t * (v[2] - v[0]), v[1] + t * (v[3] - v[1]));
            } else {
                const double a = (v[3] + t * (v[4] - v[3])) * 0.017453292519943295;
                pts << QPointF(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
            }
        }
    }
    return pts;
}

void BM_ReadDxf10k(benchmark::State& state)
{
    const QByteArray text = dxfText(contourDrawing(10000));
    for (auto _ : state) {
        const DxfImport r = importDrawing(text, 1.0);
        benchmark::DoNotOptimize(r.drawing.size());
    }
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_ReadDxf10k)->Unit(benchmark::kMillisecond);

// The plot that shows a drawing read through the comparison tool, and its trace 0.2 mm above
// it (turned by `turn` degrees about its middle point first).
struct PlacedScene {
    explicit PlacedScene(int entities, double turn = 0)
    {
        Settings::instance().axis_unit = 0;
        plot.setViewport(QRect(0, 0, 1400, 500));
        const Drawing d = contourDrawing(entities);
        QVector<QPointF> trace = traceAlong(d, 10000);
        if (turn != 0) {
            const QPointF centre = trace[trace.size() / 2];
            const double a = turn * 0.017453292519943295;
            for (QPointF& p : trace) {
                const QPointF r = p - centre;
                p = centre + QPointF(r.x() * std::cos(a) - r.y() * std::sin(a),
                                     r.x() * std::sin(a) + r.y() * std::cos(a));
            }
        }
        auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
        QVector<double> t, x, y;
        for (int i = 0; i < trace.size(); ++i) {
            t << i;
            x << trace[i].x();
            y << trace[i].y() + 0.2;
        }
        curve->setData(t, x, y, true);
        plot.xAxis->setRange(-1, x.last() + 1);
        plot.yAxis->setRange(-5, 5);
        plot.setInteractions(QCP::iRangeZoom | PlotWidget::iRangeSelection);
        controller = std::make_unique<ReperPointController>(&plot);
        QObject::connect(&plot, &QCustomPlot::mouseMove, controller.get(), &ReperPointController::mouseMove);
        file = dir.filePath("drawing.dxf");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(dxfText(d));
        f.close();
        const QString name = file;
        ComparePlaneDXF::setFileChooser(
            [name](QWidget*, const QString&, const QString&, const QString&) { return name; });
    }
    std::unique_ptr<ComparePlaneDXF> place()
    {
        auto m = std::make_unique<ComparePlaneDXF>(nullptr, &plot, 1);
        QObject::connect(m.get(), &Measurement::reperPointChanged, controller.get(),
                         &ReperPointController::reperPointChanged);
        QObject::connect(m.get(), &Measurement::reperPointRemoved, controller.get(),
                         &ReperPointController::reperPointRemoved);
        return m;
    }

    QTemporaryDir dir;
    QString file;
    PlotWidget plot;
    std::unique_ptr<ReperPointController> controller;
};

// Reading and placing: the store's items and the snap points of every entity (about 12 each).
void BM_ReadAndPlaceDxf(benchmark::State& state)
{
    PlacedScene s(int(state.range(0)));
    for (auto _ : state) {
        auto m = s.place();
        benchmark::DoNotOptimize(m.get());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadAndPlaceDxf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deleting the measurement of a placed drawing: its items, its snap points and their marks.
void BM_DeletePlacedDxf(benchmark::State& state)
{
    PlacedScene s(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto m = s.place();
        state.ResumeTiming();
        m.reset();
    }
}
BENCHMARK(BM_DeletePlacedDxf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One mouse move while the placed drawing waits for the first click.
void BM_MouseMoveOverDrawing(benchmark::State& state)
{
    PlacedScene s(int(state.range(0)));
    // Reference points of the measurement in progress are not snapped to; the usual case is a
    // finished comparison's points being checked, so the controller sees them either way.
    auto m = s.place();
    s.plot.replot();
    int step = 0;
    for (auto _ : state) {
        const QPointF pos(100 + (step++ % 1200), 250);
        QMouseEvent move(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&s.plot, &move);
    }
}
BENCHMARK(BM_MouseMoveOverDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The replot alone of that plot (part of every mouse move).
void BM_ReplotWithDrawing(benchmark::State& state)
{
    PlacedScene s(int(state.range(0)));
    auto m = s.place();
    for (auto _ : state)
        s.plot.replot();
}
BENCHMARK(BM_ReplotWithDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A replot after the view moved (panning, zooming): the cached pictures are painted anew.
void BM_PanOverDrawing(benchmark::State& state)
{
    PlacedScene s(int(state.range(0)));
    auto m = s.place();
    int step = 0;
    LongestEvents longest;
    for (auto _ : state) {
        const double shift = (step++ % 2) ? 0.5 : -0.5;
        const OwnTimer pan;
        s.plot.xAxis->setRange(s.plot.xAxis->range().lower + shift, s.plot.xAxis->range().upper + shift);
        s.plot.replot();
        longest.take(pan);
    }
    longest.report(state);
}
BENCHMARK(BM_PanOverDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The snapping alone: the controller's pass over the reference points of a placed drawing.
// The window hands a measurement's points to the controller only after its constructor, so a
// drawing's points are handed over here as if they had been placed later.
void BM_SnapOverDrawing(benchmark::State& state)
{
    PlacedScene s(int(state.range(0)));
    auto m = s.place();
    for (ReperPoint* p : m->reperPointList())
        s.controller->reperPointChanged(p);
    s.plot.replot();
    int step = 0;
    for (auto _ : state) {
        const QPointF pos(100 + (step++ % 1200), 250);
        QMouseEvent move(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        s.controller->mouseMove(&move);
    }
}
BENCHMARK(BM_SnapOverDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same plot before the drawing is placed: the share of the trace and the axes.
void BM_ReplotWithoutDrawing(benchmark::State& state)
{
    PlacedScene s(1000);
    for (auto _ : state)
        s.plot.replot();
}
BENCHMARK(BM_ReplotWithoutDrawing)->Unit(benchmark::kMillisecond);

// The rotation and shift fits after the two clicks: 10^4 trace points, 1000 entities, the
// drawing turned by 0.5° and off by a few tenths of a millimetre.
void BM_FitRotationAndShift(benchmark::State& state)
{
    const Drawing original = contourDrawing(1000);
    const QVector<QPointF> trace = traceAlong(original, 10000);
    for (auto _ : state) {
        Drawing d = original;
        d.rotate(0.5, trace[5000]);
        d.translate(0.3, -0.2);
        fitDrawingRotation(d, trace[5000], trace);
        const double e = fitDrawingShift(d, 1.0, trace);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_FitRotationAndShift)->Unit(benchmark::kMillisecond);

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

// The same fit as the window's thread runs it: the operator clicks a trace point in the middle
// of the 10^4-point trace (drawn 0.2 mm above the drawing and turned by 0.5°), then the
// corresponding snap point of the 1000-entity drawing; that press moves the drawing there,
// fits it, draws it anew and queues the replot. "longest_ms" is the longest event of the window's thread from
// the second click to the replot done, "longest_cpu_ms" the same in that thread's CPU time, which a loaded
// machine does not stretch.
void BM_FitThroughSecondClick(benchmark::State& state)
{
    PlacedScene s(1000, 0.5);
    // The line of the drawing clicked on (entity 500, along x) and the view zoomed in on it, so
    // that the clicks hit single points.
    const QVector<double> line = contourDrawing(1000).entities[500].params;
    const double x = line[0], y = line[1];
    s.plot.xAxis->setRange(x - 5, x + 6);
    s.plot.yAxis->setRange(y - 2, y + 2);
    const auto pixel = [&](double px, double py) {
        return QPoint(qRound(s.plot.xAxis->coordToPixel(px)), qRound(s.plot.yAxis->coordToPixel(py)));
    };
    const auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(pos), QPointF(s.plot.mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&s.plot, &e);
    };
    // Two moves (the marker snaps after the plot's own handlers), then the press and release.
    const auto click = [&](QPoint pos) {
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    };
    double longest = 0, longestCpu = 0, longestOwn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = s.place();
        s.plot.replot();
        click(pixel(x + 0.55, y + 0.2)); // the trace point
        QApplication::processEvents();
        state.ResumeTiming();
        app()->start();
        click(pixel(x + 0.5, y)); // the drawing's snap point below it
        // The fit runs on a pool thread; the window's events go on until its result is applied.
        QElapsedTimer waited;
        waited.start();
        do
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        while (!m->isFinished() && waited.elapsed() < 60000);
        app()->timing = false;
        longest = std::max(longest, app()->maxEventMs);
        longestCpu = std::max(longestCpu, app()->maxEventCpuMs);
        longestOwn = std::max(longestOwn, app()->maxEventOwnMs);
        state.PauseTiming();
        if (!m->isFinished())
            state.SkipWithError("the comparison was not finished");
        m.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["longest_own_ms"] = longestOwn;
}
BENCHMARK(BM_FitThroughSecondClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp app(argc, argv);
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path()); // settings.ini and logs stay out of the source tree
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); // fit progress
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
