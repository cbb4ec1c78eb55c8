// One mouse move of the roughness and circle-deviation measurements, offscreen: the move is
// sent to a laid-out plot as a real event, so the time holds the recalculation and the replot.
//  - Ra while a stretch of 10^4 or 10^5 points is being selected (each move a new stretch: the
//    whole cut-off search runs) and while its bracket is placed (stretch unchanged: the search
//    is reused);
//  - the deviation from a circle on 10^5 selected points, and from a circle of a given radius
//    (while selecting: quick searches from the last centre; placing: the searched centre kept),
//    and that radius's full search alone.
#include "deviationmath.h"
#include "plotwidget.h"
#include "rameasurement.h"
#include "rdemeasurement.h"
#include "rdemspecified.h"
#include "tracecurve.h"

#include <settings.h>

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

struct Scene {
    // A contour of n points over 10 mm (display unit mm), drawn as a trace curve like the
    // windows' traces.
    Scene(int n, bool circle)
    {
        Settings::instance().axis_unit = 0;
        plot.resize(1200, 600);
        plot.setViewport(QRect(0, 0, 1200, 600));
        curve = new TraceCurve(plot.xAxis, plot.yAxis);
        QVector<double> t(n), x(n), y(n);
        for (int i = 0; i < n; ++i) {
            t[i] = i;
            if (circle) {
                const double a = M_PI * (1.1 + 0.8 * i / (n - 1));
                x[i] = 5 + 4 * std::cos(a) + 1e-4 * std::sin(37 * a);
                y[i] = 6 + 4 * std::sin(a) + 1e-4 * std::cos(53 * a);
            } else {
                x[i] = 10.0 * i / (n - 1);
                y[i] =
                    5 + 0.001 * std::sin(2 * M_PI * x[i] / 0.05) + 0.0003 * std::sin(2 * M_PI * x[i] / 0.013);
            }
        }
        curve->setData(t, x, y, true);
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(0, 10);
        plot.replot();
    }
    void move(int px, int py)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(px, py), QPointF(px, py), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&plot, &e);
    }
    PlotWidget plot;
    QCPCurve* curve = nullptr;
};

void BM_RaMoveWhileSelecting(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s(n, false);
    RAMeasurement m(&s.plot, 1);
    int shift = 0;
    for (auto _ : state) {
        // The drag grows the stretch by one point per move.
        emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(0, n - 100 + (shift++ % 100))));
        s.move(600, 500);
    }
    state.counters["searches"] = m.searchCount();
    state.counters["Ra_um"] = m.value();
}
BENCHMARK(BM_RaMoveWhileSelecting)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RaMovePlacing(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s(n, false);
    RAMeasurement m(&s.plot, 1);
    emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(0, n)));
    int y = 0;
    for (auto _ : state)
        s.move(600, 450 + (y++ % 100));
    state.counters["searches"] = m.searchCount();
}
BENCHMARK(BM_RaMovePlacing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CircleDeviationMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s(n, true);
    RDEMeasurement m(&s.plot, 1);
    emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(0, n)));
    int y = 0;
    for (auto _ : state)
        s.move(600, 500 + (y++ % 50));
    state.counters["value_mm"] = m.value();
}
BENCHMARK(BM_CircleDeviationMove)->Arg(100000)->Unit(benchmark::kMillisecond);

// The deviation from a circle of a given radius: while selecting (each move a new stretch: the
// centre searches run) and while placing (the searched centre is reused).
void BM_GivenRadiusMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool selecting = state.range(1) != 0;
    Scene s(n, true);
    RDEMSpecified m(&s.plot, 1, 3.9);
    emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(0, n)));
    // The drag's first move searches in full (BM_GivenRadiusFullSearch); the moves timed here
    // are the ones after it.
    s.move(600, 499);
    int y = 0;
    for (auto _ : state) {
        if (selecting)
            emit s.curve->selectionChanged(QCPDataSelection(QCPDataRange(0, n - 100 + (y % 100))));
        s.move(600, 500 + (y++ % 50));
    }
    state.counters["value_mm"] = m.value();
    state.counters["approximate"] = m.isValueApproximate();
}
// Wall time: the searches' sums run on several threads.
BENCHMARK(BM_GivenRadiusMove)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The full search of a given-radius circle over 10^5 points (what the release of a dragged
// stretch runs once): the compass search from the fitted centre, then the seating.
void BM_GivenRadiusFullSearch(benchmark::State& state)
{
    const int n = int(state.range(0));
    QVector<QCPCurveData> data(n);
    for (int i = 0; i < n; ++i) {
        const double a = M_PI * (1.1 + 0.8 * i / (n - 1));
        data[i] = QCPCurveData(i, 5 + 4 * std::cos(a) + 1e-4 * std::sin(37 * a),
                               6 + 4 * std::sin(a) + 1e-4 * std::cos(53 * a));
    }
    QPointF centre;
    for (auto _ : state) {
        centre = QPointF(5.001, 6.002);
        fitCentreToRadius(data.constBegin(), data.constEnd(), centre, 3.9);
        seatCircle(data.constBegin(), data.constEnd(), centre, 3.9);
    }
    state.counters["centre_x"] = centre.x();
}
BENCHMARK(BM_GivenRadiusFullSearch)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same plot replotted after a move without a measurement: the share of the replot.
void BM_MoveWithoutMeasurement(benchmark::State& state)
{
    Scene s(int(state.range(0)), true);
    int y = 0;
    for (auto _ : state) {
        s.move(600, 500 + (y++ % 50));
        s.plot.replot(QCustomPlot::rpRefreshHint);
    }
}
BENCHMARK(BM_MoveWithoutMeasurement)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

#include "benchqtmain.h"
