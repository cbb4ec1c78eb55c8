// The roads an operator takes on a crowded contour tab at 1024x768: one trace of 10^5 or 10^6
// points with one "Отклонение от прямой" over 80 % of it and 26 "Высота" along it (27
// measurements, all made with the mouse), then
// - BM_RangeDrag: a drag of "Отклонение от прямой" over 20 % or 80 % of the trace (the second
//   argument; each move, and the replots it queues, as "longest_*"; the release and what it
//   queued as "release_*");
// - BM_Zoom: a wheel step in or out at the trace, every label placed again;
// - BM_Pan: a drag of the view with the hand tool, every label placed again;
// - BM_PointerSweepHalfDrawn: the pointer swept over the labels with a height half drawn;
// - BM_SendToTab: the trace sent to a new tab ("В ИЗМЕРЕНИЯ": the window made and shown, its
//   curve made, the first paint with it);
// - BM_Protocol: a protocol of the tab written (protocolhold.h: the window thread's longest hold);
// - BM_UnitChangeSevenTabs: a unit change over seven such tabs, until each shows the new unit.
// "longest_ms" is the longest piece of work the window's thread did for one event (the queued
// replots included), "longest_own_ms" the same less the time that thread waited for a core (a
// loaded machine does not stretch it), "longest_cpu_ms" the most processor time the thread
// spent on one event.
#include "abstracttrace.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "crowdedtab.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "plotwidget.h"
#include "protocolhold.h"
#include "settings.h"
#include "timingapp.h"
#include "ui_contouranalisiswidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

// One trace of each length, kept for the whole run.
ContourTrace* traceOf(int points)
{
    static std::map<int, std::unique_ptr<ContourTrace>> traces;
    auto& t = traces[points];
    if (!t)
        t = makeWaveTrace(points);
    return t.get();
}

void runFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// The tab with its 27 measurements (crowdedtab.h) at 1024x768.
struct RoadTab : CrowdedTab {
    explicit RoadTab(int points, QWidget* parent = nullptr)
        : CrowdedTab(traceOf(points), QSize(1024, 768), parent), points(points)
    {
    }
    int points;
};

// One crowded tab at a time, gone before the application.
std::unique_ptr<RoadTab> tabInUse;

RoadTab& crowdedTab(int points)
{
    if (!tabInUse || tabInUse->points != points) {
        tabInUse.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tabInUse = std::make_unique<RoadTab>(points);
    }
    tabInUse->window->resetScale();
    QApplication::processEvents();
    return *tabInUse;
}

struct Longest : LongestEvents {
    void take() { LongestEvents::take(*app()); }
    void report(benchmark::State& state, const RoadTab* tab = nullptr) const
    {
        LongestEvents::report(state);
        if (tab)
            state.counters["measurements"] = double(tab->manager->kept().size());
    }
};

void BM_RangeDrag(benchmark::State& state)
{
    RoadTab& tab = crowdedTab(int(state.range(0)));
    // 20 %: from 30 to 50 mm; 80 %: from 10 to 90 mm (the trace runs from 0 to 100 mm).
    const double width = double(state.range(1));
    const double from = std::min(30.0, 50.0 - width / 2);
    Longest moves;
    Longest release;
    for (auto _ : state) {
        tab.manager->setMode(M_RMSE, true, false, QString());
        tab.drag(
            from, from + width, [] { app()->start(); },
            [&] {
                moves.take();
                app()->start();
            });
        // The release's own work, and what it queued (the measurement's labels, the replots).
        runFor(300);
        app()->timing = false;
        release.take();
        state.PauseTiming();
        tab.removeCurrent();
        state.ResumeTiming();
    }
    moves.report(state, &tab);
    state.counters["release_ms"] = release.wall;
    state.counters["release_cpu_ms"] = release.cpu;
    state.counters["release_own_ms"] = release.own;
}
BENCHMARK(BM_RangeDrag)
    ->Args({100000, 20})
    ->Args({100000, 80})
    ->Args({1000000, 20})
    ->Args({1000000, 80})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

void BM_Zoom(benchmark::State& state)
{
    RoadTab& tab = crowdedTab(int(state.range(0)));
    // The wheel zooms with the hand tool chosen.
    tab.manager->setMode(M_NONE, true, false, QString());
    tab.window->form()->actionScale->setChecked(true);
    tab.window->form()->pushButtonPAN->click();
    const double widthBefore = tab.plot->xAxis->range().size();
    Longest longest;
    int step = 0;
    for (auto _ : state) {
        const QPoint at = tab.pixelOf(50, traceHeight(50));
        const int delta = step++ % 2 == 0 ? 120 : -120;
        app()->start();
        QWheelEvent wheel(QPointF(at), QPointF(tab.plot->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tab.plot, &wheel);
        QApplication::processEvents();
        app()->timing = false;
        longest.take();
        if (step == 1 && !(tab.plot->xAxis->range().size() < widthBefore))
            state.SkipWithError("the wheel did not zoom");
    }
    tab.window->form()->actionScale->setChecked(false);
    longest.report(state, &tab);
}
BENCHMARK(BM_Zoom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Pan(benchmark::State& state)
{
    RoadTab& tab = crowdedTab(int(state.range(0)));
    tab.manager->setMode(M_NONE, true, false, QString());
    tab.window->form()->actionScale->setChecked(true);
    tab.window->form()->pushButtonPAN->click();
    Longest longest;
    int step = 0;
    for (auto _ : state) {
        // There and back again: the view stays about the trace however many drags are timed.
        const QPoint from(400, 300);
        const QPoint to = from + (step++ % 2 == 0 ? QPoint(120, 30) : QPoint(-120, -30));
        send(tab.plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        app()->start();
        for (int i = 1; i <= 8; ++i) {
            send(tab.plot, QEvent::MouseMove, from + (to - from) * i / 8, Qt::NoButton, Qt::LeftButton);
            QApplication::processEvents();
        }
        send(tab.plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        app()->timing = false;
        longest.take();
    }
    tab.window->form()->actionScale->setChecked(false);
    longest.report(state, &tab);
}
BENCHMARK(BM_Pan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// A height's first point clicked, then the pointer swept over the labels along the trace.
void BM_PointerSweepHalfDrawn(benchmark::State& state)
{
    RoadTab& tab = crowdedTab(int(state.range(0)));
    Longest longest;
    for (auto _ : state) {
        state.PauseTiming();
        tab.manager->setMode(M_VERTICAL_DISTANCE, true, false, QString());
        tab.click(tab.pixelOf(20, traceHeight(20)));
        state.ResumeTiming();
        app()->start();
        for (int i = 0; i < 30; ++i) {
            send(tab.plot, QEvent::MouseMove, tab.pixelOf(21 + 2.0 * i, 2.5 - 0.15 * i), Qt::NoButton,
                 Qt::NoButton);
            QApplication::processEvents();
        }
        app()->timing = false;
        longest.take();
        state.PauseTiming();
        tab.removeCurrent();
        state.ResumeTiming();
    }
    longest.report(state, &tab);
}
BENCHMARK(BM_PointerSweepHalfDrawn)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The trace sent to a new tab of a tab widget (as the main window opens one), until it is shown.
void BM_SendToTab(benchmark::State& state)
{
    ContourTrace* trace = traceOf(int(state.range(0)));
    QTabWidget tabs;
    tabs.resize(1024, 768);
    tabs.show();
    QApplication::processEvents();
    Longest longest;
    for (auto _ : state) {
        ContourAnalisisWidget* w = nullptr;
        app()->start();
        QTimer::singleShot(0, [&] {
            w = new ContourAnalisisWidget(nullptr, false);
            w->setTraces({trace});
            tabs.addTab(w, QStringLiteral("ИЗМЕРЕНИЯ #1"));
            tabs.setCurrentWidget(w);
        });
        // Until its curve is there (made on a worker for a long trace), then its paint.
        QElapsedTimer t;
        t.start();
        QApplication::processEvents();
        while ((!w || w->unitPending()) && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        runFor(200);
        app()->timing = false;
        longest.take();
        if (!w || w->traceCurves().value(0)->data()->size() != state.range(0))
            state.SkipWithError("the tab shows no whole curve");
        state.PauseTiming();
        tabs.clear();
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    longest.report(state);
}
BENCHMARK(BM_SendToTab)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A protocol of the crowded tab (its picture, its labels settled for it, the report written
// and converted by pandoc, the message shown), then the plot drawn again out of the report's
// mode; the reports' templates are the source tree's, in a scratch folder of their own.
void BM_Protocol(benchmark::State& state)
{
    RoadTab& tab = crowdedTab(int(state.range(0)));
    const ScratchReportsFolder folder;
    const QString chosen = QDir::current().filePath(QStringLiteral("protocol"));
    measureProtocolHold(
        state, chosen, [&] { tab.window->saveReport(nullptr); }, 300);
    state.counters["measurements"] = double(tab.manager->kept().size());
}
BENCHMARK(BM_Protocol)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Seven crowded tabs in a tab widget; the unit goes mm -> µm -> nm -> mm, each change until every
// tab shows it: the tab in front takes it at once, each tab behind it when the operator brings
// it to the front (all six, one after another, are part of the road).
void BM_UnitChangeSevenTabs(benchmark::State& state)
{
    tabInUse.reset();
    Settings::instance().axis_unit = 0;
    const int points = int(state.range(0));
    QTabWidget tabs;
    tabs.resize(1024, 768);
    tabs.show();
    std::vector<std::unique_ptr<RoadTab>> crowded;
    for (int i = 0; i < 7; ++i) {
        crowded.push_back(std::make_unique<RoadTab>(points));
        tabs.addTab(crowded.back()->window, QStringLiteral("ИЗМЕРЕНИЯ #%1").arg(i + 1));
        tabs.setCurrentWidget(crowded.back()->window);
        QApplication::processEvents();
    }
    Longest longest;
    int unit = 0;
    for (auto _ : state) {
        unit = (unit + 1) % 3;
        Settings::instance().axis_unit = unit;
        app()->start();
        QTimer::singleShot(0, [&] {
            for (auto& tab : crowded) // as the main window's settingsChanged does
                tab->window->recalcAllMeasurements();
        });
        QElapsedTimer t;
        t.start();
        const auto pending = [&] {
            for (auto& tab : crowded)
                if (tab->window->unitPending())
                    return true;
            return false;
        };
        QApplication::processEvents();
        const auto settle = [&](ContourAnalisisWidget* w) {
            while (w->unitPending() && t.elapsed() < 120000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        };
        settle(crowded.back()->window);
        for (auto& tab : crowded) {
            tabs.setCurrentWidget(tab->window);
            settle(tab->window);
        }
        while (pending() && t.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        runFor(100); // the replots that follow
        app()->timing = false;
        longest.take();
    }
    longest.report(state, crowded.front().get());
    tabs.clear();
    crowded.clear();
    Settings::instance().axis_unit = 0;
}
BENCHMARK(BM_UnitChangeSevenTabs)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path()); // settings.ini and logs stay out of the source tree
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    tabInUse.reset();
    benchmark::Shutdown();
    return 0;
}
