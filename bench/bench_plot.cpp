// Replot of the profile window's three plots for one trace of 10^6 points with its histogram
// and bearing ratio (offscreen). The first replot is done in the set-up.
#include "curvepyramid.h"
#include "iprofilewindow.h"
#include "plotwidget.h"
#include "tracecurve.h"
#include "tracegraphsholder.h"

#include <constants.h>
#include <profiletrace.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

class Window : public IProfileWindow
{
public:
    QWidget* dialogParent() override { return nullptr; }
    QObject* keyReceiver() override { return nullptr; }
};

struct Scene {
    explicit Scene(int points)
    {
        profile.setViewport(QRect(0, 0, 1400, 500));
        histogram.setViewport(QRect(0, 0, 300, 500));
        ratio.setViewport(QRect(0, 0, 300, 500));
        trace = std::make_unique<ProfileTrace>();
        trace->setType(AT_PROFILE);
        for (int i = 0; i < points; ++i) {
            const double x = i * 0.5;
            QVector<double> p{x, 3 * std::sin(x / 40) + 0.7 * std::sin(x / 3.1) + 0.1 * std::sin(x * 1.7)};
            trace->appendPoint(p);
        }
        trace->postProcess();
        holder = std::make_unique<TraceGraphsHolder>(&window, 1, trace.get(), &profile, &histogram, &ratio);
        holder->setUnit("mkm", false);
        holder->updateData(false, false);
        profile.rescaleAxes();
        holder->updateHistogram();
        histogram.rescaleAxes();
        ratio.rescaleAxes();
        replot();
    }
    void replot()
    {
        profile.replot();
        histogram.replot();
        ratio.replot();
    }

    Window window;
    PlotWidget profile, histogram, ratio;
    std::unique_ptr<ProfileTrace> trace;
    std::unique_ptr<TraceGraphsHolder> holder;
};

Scene& scene()
{
    static Scene s(1000000);
    return s;
}

// What the window does when the visible range changes: histogram, bearing ratio, replot.
void BM_HistogramAndReplot(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.holder->updateHistogram();
        s.replot();
    }
}
BENCHMARK(BM_HistogramAndReplot)->Unit(benchmark::kMillisecond);

// Replot of the three plots alone.
void BM_ReplotOnly(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        s.replot();
}
BENCHMARK(BM_ReplotOnly)->Unit(benchmark::kMillisecond);

// The full refresh: histogram, data update from the trace, replot.
void BM_RefreshAndReplot(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.holder->updateHistogram();
        s.holder->refresh();
        s.replot();
    }
}
BENCHMARK(BM_RefreshAndReplot)->Unit(benchmark::kMillisecond);

// Replot with the trace shown as points ("Показать точки").
void BM_ReplotPoints(benchmark::State& state)
{
    Scene& s = scene();
    s.holder->setScatterMode(true);
    for (auto _ : state)
        s.replot();
    s.holder->setScatterMode(false);
}
BENCHMARK(BM_ReplotPoints)->Unit(benchmark::kMillisecond);

// One mouse move over the profile plot in selection mode: the marker snaps to the nearest
// point of the 10^6-point curve and its layer is repainted.
void BM_MarkerMove(benchmark::State& state)
{
    Scene& s = scene();
    s.profile.setInteractions(QCP::iSelectPlottables | PlotWidget::iRangeSelection);
    int step = 0;
    for (auto _ : state) {
        const QPointF pos(200 + (step++ % 800), 250);
        QMouseEvent move(QEvent::MouseMove, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&s.profile, &move);
    }
    s.profile.setInteractions(QCP::iSelectPlottables);
}
BENCHMARK(BM_MarkerMove)->Unit(benchmark::kMillisecond);

// A rough profile of 10^6 points drawn anew (a pan of a pixel each time) with the selected
// trace's pen (2 px) on a plot of 1600x1000 (the argument 1) or 1024x768 (0): the drawing
// costs the plot's pixels, not the points' up-and-down strokes.
void BM_DrawRoughSelectedLine(benchmark::State& state)
{
    static PlotWidget plot;
    const bool large = state.range(0) == 1;
    plot.setViewport(large ? QRect(0, 0, 1040, 430) : QRect(0, 0, 620, 300));
    static TraceCurve* curve = nullptr;
    if (!curve) {
        curve = new TraceCurve(plot.xAxis, plot.yAxis);
        QVector<double> keys, values;
        unsigned seed = 7;
        for (int i = 0; i < 1000000; ++i) {
            seed = seed * 1103515245u + 12345u;
            keys << i * 0.5;
            values << 2 * std::sin(i / 600.0) + 0.3 * std::sin(i / 14.0) + (seed >> 16) % 1000 / 5000.0;
        }
        curve->setData(keys, values);
        curve->setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    }
    plot.rescaleAxes();
    plot.replot();
    int step = 0;
    for (auto _ : state) {
        plot.xAxis->moveRange(((step++ % 2) ? 1 : -1) * plot.xAxis->range().size() / 2000);
        plot.replot();
    }
}
BENCHMARK(BM_DrawRoughSelectedLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A rough 10^6-point curve's blocks (CurvePyramid) made, as a worker makes them with its points.
const QCPCurveDataContainer& roughPoints()
{
    static QCPCurveDataContainer data;
    if (data.isEmpty()) {
        QVector<QCPCurveData> points;
        for (int i = 0; i < 1000000; ++i)
            points << QCPCurveData(i, i * 0.5, 2 * std::sin(i / 600.0) + 0.3 * std::sin(i / 14.0));
        data.set(points, true);
    }
    return data;
}

void BM_CurveBlocksMade(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CurvePyramid::of(roughPoints()));
}
BENCHMARK(BM_CurveBlocksMade)->Unit(benchmark::kMillisecond);

// The runs of that whole line across 1000 columns, from its blocks (argument 1) or by the pass
// over its points (0), as a zoom or a pan needs them.
void BM_LineRuns(benchmark::State& state)
{
    const QCPCurveDataContainer& data = roughPoints();
    const auto blocks = CurvePyramid::of(data);
    const QCPCurveData* points = &*data.constBegin();
    const CurvePyramid::Linear key{10, 1000.0 / 500000}, value{300, -50};
    for (auto _ : state) {
        QVector<PolylineDecimation::Run> runs;
        if (state.range(0) == 1) {
            blocks->runs(points, 0, data.size(), key, value, -1, 1011, runs);
        } else {
            PolylineDecimation::scanRuns(
                0, data.size(),
                [&](int i) {
                    return QPointF(key.offset + points[i].key * key.scale,
                                   value.offset + points[i].value * value.scale);
                },
                false, -1, 1011, [&runs](const PolylineDecimation::Run& r) { runs.append(r); });
        }
        benchmark::DoNotOptimize(runs.size());
    }
}
BENCHMARK(BM_LineRuns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

#include "benchqtmain.h"
