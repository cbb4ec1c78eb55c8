// One mouse move over a contour plot of 10^5 points while a distance measurement follows the
// cursor (its label being placed): the recalculation, the replot it triggers and the selection
// marker's snap. Offscreen; argument 0 draws the contour as the library's curve, 1 as the plot
// layer's TraceCurve (reduced drawing for long traces).
#include "avgdiametertmeasurement.h"
#include "directdistancemeasurement.h"
#include "horisontaldistancemeasurment.h"
#include "meanheightmeasurement.h"
#include "plotwidget.h"
#include "tracecurve.h"
#include "verticaldistancemeasurment.h"

#include <settings.h>

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{

// The run indices in runTool depend on this count: with key = 100·i/(kPoints−1), index 5000 lies
// near 5 mm and 35000 near 35 mm on the level at 10, while 65000 and 95000 lie near 65 and 95 mm
// on the level at 12.5.
const int kPoints = 100000;

// A stepped contour over x 0…100 mm: level at 10, a ramp, level at 12.5, with a small ripple.
QCPCurve* addContour(PlotWidget& plot, bool traceCurve)
{
    QCPCurve* c = traceCurve ? new TraceCurve(plot.xAxis, plot.yAxis) : new QCPCurve(plot.xAxis, plot.yAxis);
    QVector<double> t(kPoints), x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double key = 100.0 * i / (kPoints - 1);
        t[i] = i;
        x[i] = key;
        // Worked values: key 30 gives 10, key 50 gives 10 + 10/8 = 11.25, key 60 reaches 12.5, and
        // the ripple adds at most ±0.01 everywhere.
        y[i] = (key < 40 ? 10.0 : key < 60 ? 10.0 + (key - 40) / 8 : 12.5) + 0.01 * std::sin(key * 7);
    }
    // The t vector ascends with i, so the data is passed as already sorted.
    c->setData(t, x, y, true);
    return c;
}

void send(PlotWidget& plot, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Offscreen, the global position is simply set equal to the local one.
    QMouseEvent e(type, QPointF(pos), QPointF(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&plot, &e);
}

QPoint px(PlotWidget& plot, double x, double y)
{
    // Truncates to whole pixels instead of rounding, so a point can land up to one pixel left of
    // or above the exact coordinate.
    return QPoint(int(plot.xAxis->coordToPixel(x)), int(plot.yAxis->coordToPixel(y)));
}

// Each click is preceded by the same position sent twice, as the drawing benchmark's clicks are,
// so the marker is at that point before the press.
void moveTwice(PlotWidget& plot, QPoint p)
{
    send(plot, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    send(plot, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

void click(PlotWidget& plot, QPoint p)
{
    moveTwice(plot, p);
    send(plot, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(plot, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

struct Scene {
    explicit Scene(bool traceCurve)
    {
        // The settings are a shared instance, so they are set before each tool is built, whatever
        // an earlier benchmark left.
        Settings::instance().axis_unit = 0;
        Settings::instance().alternative_measurement = false;
        plot.resize(1400, 500);
        plot.setViewport(QRect(0, 0, 1400, 500));
        plot.xAxis->setRange(0, 100);
        plot.yAxis->setRange(0, 20);
        plot.setInteractions(QCP::iRangeZoom | PlotWidget::iRangeSelection);
        // The replot lays out the axis rect, so coordToPixel in px() maps millimetres onto the
        // 1400×500 viewport.
        curve = addContour(plot, traceCurve);
        plot.replot();
    }
    PlotWidget plot;
    QCPCurve* curve = nullptr;
};

// Two points picked by clicks, then the label follows the cursor.
std::unique_ptr<Measurement> pointTool(Scene& s, const std::function<Measurement*(PlotWidget*)>& make)
{
    // Picks (20, 10) on the lower level and (80, 12.5) on the upper one, so the vertical distance
    // is 2.5.
    moveTwice(s.plot, px(s.plot, 20, 10));
    std::unique_ptr<Measurement> m(make(&s.plot));
    click(s.plot, px(s.plot, 20, 10));
    click(s.plot, px(s.plot, 80, 12.5));
    return m;
}

// Two runs selected (as the rectangle drags deliver them), then the label follows the cursor.
std::unique_ptr<Measurement> runTool(Scene& s, const std::function<Measurement*(PlotWidget*)>& make)
{
    // The tool is built before the emits so it receives both selections; each release is sent at
    // (50, 19), above the contour.
    std::unique_ptr<Measurement> m(make(&s.plot));
    const QPoint aside = px(s.plot, 50, 19);
    emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(5000, 35000)));
    send(s.plot, QEvent::MouseButtonRelease, aside, Qt::LeftButton, Qt::NoButton);
    emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(65000, 95000)));
    send(s.plot, QEvent::MouseButtonRelease, aside, Qt::LeftButton, Qt::NoButton);
    return m;
}

// x cycles through 300…1099 px and y through 150…156, so consecutive moves never repeat a
// position.
void runMoves(benchmark::State& state, Scene& s)
{
    int step = 0;
    for (auto _ : state) {
        const QPoint pos(300 + step % 800, 150 + step % 7);
        ++step;
        send(s.plot, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    }
}

template <typename T> void BM_PointTool(benchmark::State& state)
{
    Scene s(state.range(0) != 0);
    auto m = pointTool(s, [](PlotWidget* p) { return new T(p); });
    runMoves(state, s);
    // Written as a negation so that a NaN value also counts as a failure.
    if (!(m->value() > 0))
        state.SkipWithError("no distance measured");
}

void BM_MeanHeight(benchmark::State& state)
{
    Scene s(state.range(0) != 0);
    auto m = runTool(s, [](PlotWidget* p) { return new MeanHeightMeasurement(p, 1); });
    runMoves(state, s);
    // The two runs sit on the levels 10 and 12.5, so 2.5 is expected; the tolerance equals the
    // ripple's amplitude.
    if (std::abs(m->value() - 2.5) > 0.01)
        state.SkipWithError("mean height not measured");
}

void BM_AvgDiameter(benchmark::State& state)
{
    Scene s(state.range(0) != 0);
    auto m = runTool(s, [](PlotWidget* p) { return new AvgDiametertMeasurement(p); });
    runMoves(state, s);
    if (std::abs(m->value() - 2.5) > 0.01)
        state.SkipWithError("mean diameter not measured");
}

// Argument 0 draws the contour with the library's curve and 1 with TraceCurve, so each tool is
// timed with both.
BENCHMARK_TEMPLATE(BM_PointTool, VerticalDistanceMeasurment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PointTool, HorisontalDistanceMeasurment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PointTool, DirectDistanceMeasurement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeanHeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AvgDiameter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

#include "benchqtmain.h"
