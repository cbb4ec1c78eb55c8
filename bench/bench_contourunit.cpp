// A unit change with seven contour tabs open, as the settings dialog makes it: each tab shows a
// contour trace of 10^5 points with distance measurements and click elements on it, and every
// tab takes the new unit (curves, tick labels, every measurement's value and label). The time is
// the window thread's for the change itself (the settings' signal reaching every tab);
// "longest_ms" is the longest piece of work the window's thread did for one event or for the
// change, from the change until every tab showed the new unit (each tab behind the one in front
// takes it when brought to the front, one after another: part of the road), "longest_cpu_ms" the
// same in the window thread's CPU time, "longest_own_ms" in its own time (wall time less the
// wait for a core; a loaded machine stretches neither) and "settled_ms" the longest wait until
// every tab showed it.
#include "abstracttrace.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "curvesready.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "plotwidget.h"
#include "settings.h"
#include "timingapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTabWidget>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

const int kPoints = 100000;
const int kTabs = 7;

std::unique_ptr<ContourTrace> makeTrace()
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    for (int i = 0; i < kPoints; ++i) {
        const double x = 100000.0 * i / (kPoints - 1); // 0 … 100 mm in µm
        QVector<double> row = {x, 2000.0 * std::sin(x / 7000.0) + 5.0 * std::sin(x / 13.0), 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

void send(PlotWidget* plot, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(plot->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(plot, &e);
}

void click(PlotWidget* plot, QPoint px)
{
    send(plot, QEvent::MouseMove, px, Qt::NoButton, Qt::NoButton);
    send(plot, QEvent::MouseMove, px, Qt::NoButton, Qt::NoButton);
    send(plot, QEvent::MouseButtonPress, px, Qt::LeftButton, Qt::LeftButton);
    send(plot, QEvent::MouseButtonRelease, px, Qt::LeftButton, Qt::NoButton);
}

// The trace's point at x (millimetres) on the plot, in pixels.
QPoint onTrace(PlotWidget* plot, double x)
{
    return QPoint(qRound(plot->xAxis->coordToPixel(x)),
                  qRound(plot->yAxis->coordToPixel(2.0 * std::sin(x * 1000.0 / 7000.0))));
}

// Six distances (each with its value label) and six click elements along the trace.
void measure(ContourAnalisisWidget& w)
{
    PlotWidget* plot = w.plot();
    MeasurementsManager* m = w.measurementsManager();
    const int distances[] = {M_HORIZONTAL_DISTANCE, M_VERTICAL_DISTANCE, M_DIRECT_DISTANCE};
    for (int i = 0; i < 6; ++i) {
        m->setMode(distances[i % 3], true, false, QString());
        const double x = 5.0 + 15.0 * i;
        click(plot, onTrace(plot, x));
        click(plot, onTrace(plot, x + 6.0));
        click(plot, onTrace(plot, x + 3.0) + QPoint(0, -40));
    }
    const int elements[] = {M_CLICK_POINT, M_CLICK_HORIZONTAL_LINE, M_CLICK_VERTICAL_LINE};
    for (int i = 0; i < 6; ++i) {
        m->setMode(elements[i % 3], true, false, QString());
        click(plot, onTrace(plot, 8.0 + 15.0 * i));
    }
    m->setMode(M_NONE, true, false, QString());
}

// Every tab shows the unit of the settings: its curves and its tick labels.
bool settled(const std::vector<ContourAnalisisWidget*>& tabs, const AbstractTrace* trace, double factor)
{
    TraceDataView data = const_cast<AbstractTrace*>(trace)->getData();
    const double lastX = (*data)[0].last() * factor;
    for (ContourAnalisisWidget* w : tabs) {
        if (w->unitPending())
            return false;
        const QCPCurve* c = w->traceCurves().value(0);
        if (!c || c->data()->isEmpty() ||
            std::abs((c->data()->constEnd() - 1)->key - lastX) > 1e-6 * std::abs(lastX))
            return false;
    }
    return true;
}

void BM_UnitChangeSevenTabs(benchmark::State& state)
{
    Settings::instance().axis_unit = 0;
    auto trace = makeTrace();
    QTabWidget tabs;
    tabs.resize(1400, 900);
    std::vector<ContourAnalisisWidget*> windows;
    int kept = 0;
    for (int i = 0; i < kTabs; ++i) {
        auto* w = new ContourAnalisisWidget(nullptr, false);
        tabs.addTab(w, QStringLiteral("ИЗМЕРЕНИЯ #%1").arg(i + 1));
        tabs.setCurrentWidget(w);
        tabs.show();
        w->setTraces({trace.get()});
        waitForCurves(*w);
        measure(*w);
        kept += w->measurementsManager()->kept().size();
        windows.push_back(w);
    }
    state.counters["measurements"] = kept;
    QApplication::processEvents();
    const double factors[] = {0.001, 1.0, 1000.0};
    int unit = 0;
    double longest = 0, longestCpu = 0, longestOwn = 0, settledAfter = 0;
    for (auto _ : state) {
        unit = (unit + 1) % 3;
        Settings::instance().axis_unit = unit;
        app()->start();
        QElapsedTimer t;
        t.start();
        const OwnTimer change;
        for (ContourAnalisisWidget* w : windows) // as the main window's settingsChanged does
            QMetaObject::invokeMethod(w, "recalcAllMeasurements", Qt::DirectConnection);
        longest = std::max(longest, change.wallMs());
        longestCpu = std::max(longestCpu, change.cpuMs());
        longestOwn = std::max(longestOwn, change.ownMs());
        state.PauseTiming();
        // The tab in front takes the unit at once, each one behind it when brought to the front.
        const auto settle = [&](ContourAnalisisWidget* w) {
            while (w->unitPending() && t.elapsed() < 120000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(1);
            }
        };
        settle(windows.back());
        for (ContourAnalisisWidget* w : windows) {
            tabs.setCurrentWidget(w);
            settle(w);
        }
        while (!settled(windows, trace.get(), factors[unit]) && t.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        QCoreApplication::processEvents(); // the replots that follow
        app()->timing = false;
        longest = std::max(longest, app()->maxEventMs);
        longestCpu = std::max(longestCpu, app()->maxEventCpuMs);
        longestOwn = std::max(longestOwn, app()->maxEventOwnMs);
        settledAfter = std::max(settledAfter, t.nsecsElapsed() / 1e6);
        if (!settled(windows, trace.get(), factors[unit]))
            state.SkipWithError("a tab did not take the new unit");
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["longest_own_ms"] = longestOwn;
    state.counters["settled_ms"] = settledAfter;
    tabs.clear();
    for (ContourAnalisisWidget* w : windows)
        delete w;
    Settings::instance().axis_unit = 0;
}
BENCHMARK(BM_UnitChangeSevenTabs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp a(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
