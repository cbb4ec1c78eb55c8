// The contour window with long traces: opening a tab on three contour traces of 10^5 points
// each (curves, fit, first paint), and one mouse move over its plot with 30 finished
// measurements on it (every measurement's handlers, the reference-point snapping, the replot;
// the trace curves paint their kept pictures: "trace_pictures" counts how often they were made),
// and the contour protocol of that tab with 9 measurement rows, written over the previous one
// with the real pandoc: a timer ticks every 5 ms on the window's thread meanwhile, and
// "longest_hold_ms" is the longest the window's thread went without coming back to it.
#include "abstracttrace.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "desktopintegration.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "protocolhold.h"
#include "reportgenerator.h"
#include "reportsaving.h"
#include "settings.h"
#include "tracecurve.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

std::unique_ptr<ContourTrace> makeTrace(double shift)
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    for (int i = 0; i < kPoints; ++i) {
        const double x = 100000.0 * i / (kPoints - 1); // 0 … 100 mm in µm
        QVector<double> row = {x, shift + 2000.0 * std::sin(x / 7000.0) + 5.0 * std::sin(x / 13.0), 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

std::vector<std::unique_ptr<ContourTrace>>& traces()
{
    static std::vector<std::unique_ptr<ContourTrace>> all;
    if (all.empty())
        for (int i = 0; i < 3; ++i)
            all.push_back(makeTrace(i * 5000.0));
    return all;
}

QVector<AbstractTrace*> shown()
{
    QVector<AbstractTrace*> v;
    for (auto& t : traces())
        v.append(t.get());
    return v;
}

void send(PlotWidget* plot, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(plot->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(plot, &e);
}

void BM_OpenWindowThreeTraces(benchmark::State& state)
{
    shown();
    for (auto _ : state) {
        ContourAnalisisWidget w(nullptr, false);
        w.resize(1400, 900);
        w.setTraces(shown());
        w.show();
        QApplication::processEvents();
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
    QApplication::processEvents();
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
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QDir source(QStringLiteral(ZN_SOURCE_DIR "/reports"));
    QDir().mkpath(QStringLiteral("reports"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), QStringLiteral("reports/") + name);
    ContourAnalisisWidget w(nullptr, false);
    w.resize(1400, 900);
    w.setTraces(shown());
    w.show();
    QApplication::processEvents();
    MeasurementTreeWidget* tree = w.tree();
    for (int i = 0; i < 9; ++i) {
        auto* row = new QTreeWidgetItem(i % 2 ? tree->radiiGroup : tree->lengthsGroup);
        row->setText(0, i % 2 ? QStringLiteral("Радиус") : QStringLiteral("Горизонтальное расстояние"));
        row->setText(1, QStringLiteral("%1,2500мм").arg(i + 1));
    }
    const QString chosen = QDir::current().filePath(QStringLiteral("protocol"));
    measureProtocolHold(state, chosen, [&] { w.saveReport(nullptr); });
    QDir::setCurrent(previous);
}
BENCHMARK(BM_ContourProtocolOnTheWindowThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

#include "benchqtmain.h"
