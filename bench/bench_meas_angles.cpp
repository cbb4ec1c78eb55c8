// One mouse move of the regular radius, the given-radius circle and the regular angle on a
// selection of 10^4 points, offscreen: the move is sent to a laid-out plot as a real event, so
// the time holds the recalculation and the replot.
#include "anglemeasurement.h"
#include "circumfagspecified.h"
#include "plotwidget.h"
#include "regularradiusmeasurement.h"
#include "tracecurve.h"

#include <settings.h>

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

struct Scene {
    // n points over the display range 0 … 10 mm: an arc of radius 4 around (5, 6) with a
    // little waviness, or a roof of two straight runs meeting at (5, 8).
    Scene(int n, bool arc)
    {
        Settings::instance().axis_unit = 0;
        plot.resize(1200, 600);
        plot.setViewport(QRect(0, 0, 1200, 600));
        curve = new TraceCurve(plot.xAxis, plot.yAxis);
        QVector<double> t(n), x(n), y(n);
        for (int i = 0; i < n; ++i) {
            t[i] = i;
            const double u = double(i) / (n - 1);
            if (arc) {
                const double a = M_PI * (1.1 + 0.8 * u);
                x[i] = 5 + 4 * std::cos(a) + 1e-4 * std::sin(37 * a);
                y[i] = 6 + 4 * std::sin(a) + 1e-4 * std::cos(53 * a);
            } else {
                x[i] = 1 + 8 * u;
                y[i] = 8 - std::abs(x[i] - 5) * 1.5 + 1e-4 * std::sin(97 * x[i]);
            }
        }
        curve->setData(t, x, y, true);
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(0, 10);
        plot.replot();
    }
    void select(int begin, int end)
    {
        emit curve->selectionChanged(QCPDataSelection(QCPDataRange(begin, end)));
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

void BM_RegularRadiusMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s(n, true);
    RegularRadiusMeasurement m(&s.plot, 1);
    s.select(0, n);
    int y = 0;
    for (auto _ : state)
        s.move(600, 100 + (y++ % 50));
    state.counters["radius_mm"] = m.value();
}
BENCHMARK(BM_RegularRadiusMove)->Arg(10000)->Unit(benchmark::kMillisecond);

// The given radius differs from the arc's, so the compass and touch searches both travel.
void BM_GivenRadiusCircleMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s(n, true);
    CircumfAGSpecified m(&s.plot, 1, 3.0);
    s.select(0, n);
    int y = 0;
    for (auto _ : state)
        s.move(600, 100 + (y++ % 50));
    state.counters["centre_y_mm"] = m.centreY;
}
BENCHMARK(BM_GivenRadiusCircleMove)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RegularAngleMove(benchmark::State& state)
{
    const int n = int(state.range(0));
    Scene s(n, false);
    RegularAngleMeasurement m(&s.plot, 1);
    s.select(0, n / 2 - 10);
    m.nextStep();
    s.select(n / 2 + 10, n);
    int y = 0;
    for (auto _ : state)
        s.move(600, 400 + (y++ % 50));
    state.counters["angle_deg"] = m.value();
}
BENCHMARK(BM_RegularAngleMove)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same plot replotted after a move without a measurement: the share of the replot.
void BM_MoveWithoutMeasurement(benchmark::State& state)
{
    Scene s(int(state.range(0)), true);
    int y = 0;
    for (auto _ : state) {
        s.move(600, 100 + (y++ % 50));
        s.plot.replot(QCustomPlot::rpRefreshHint);
    }
}
BENCHMARK(BM_MoveWithoutMeasurement)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

#include "benchqtmain.h"
