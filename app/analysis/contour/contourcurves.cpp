#include "contourcurves.h"

#include "abstracttrace.h"
#include "contoursession.h"
#include "contourunitchange.h"
#include "contourview.h"
#include "drawingstore.h"
#include "heldinput.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "parallelfor.h"
#include "settings.h"
#include "tracecurve.h"

#include <algorithm>

ContourCurves::ContourCurves(PlotWidget* plot, const ContourSession* session, std::function<void()> fit,
                             QObject* parent)
    : QObject(parent), plot(plot), session(session), fit(std::move(fit))
{
    heldInput = new HeldInput(plot);
    createUnitChange();
}

ContourCurves::~ContourCurves()
{
    // A conversion under way reads the traces the window holds: it ends first. Nothing is
    // drawn any more.
    delete unitChange;
    unitChange = nullptr;
    if (unitBatch)
        unitBatch->dismiss();
}

void ContourCurves::create(const QVector<const AbstractTrace*>& shown)
{
    const Settings& s = Settings::instance();
    // Several traces: each its own colour, named in a legend (the measurements' plottables stay
    // out of it).
    plot->setAutoAddPlottableToLegend(false);
    for (const AbstractTrace* trace : shown) {
        auto* curve = new TraceCurve(plot->xAxis, plot->yAxis);
        list.append(curve);
        if (trace) {
            curve->setName(trace->getName().isEmpty() ? QStringLiteral("Трасса %1").arg(trace->id + 1)
                                                      : trace->getName());
            curve->addToLegend();
        }
        auto* decorator = new QCPSelectionDecorator;
        decorator->setPen(contourCurvePen(s.selected_graph_color));
        curve->setSelectionDecorator(decorator);
    }
    reload();
    plot->legend->setVisible(shown.size() > 1);
}

namespace
{
// The curve's points: point j at t = j, filled on several threads for a long trace.
QVector<QCPCurveData> curvePointsOf(const ViewPoints& points)
{
    const int n = std::min(points.x.size(), points.y.size());
    QVector<QCPCurveData> data(n);
    QCPCurveData* out = data.data();
    const double* xs = points.x.constData();
    const double* ys = points.y.constData();
    Algos::parallelFor(n, 65536, [&](int begin, int end) {
        for (int j = begin; j < end; ++j)
            out[j] = QCPCurveData(j, xs[j], ys[j]);
    });
    return data;
}
} // namespace

void ContourCurves::reload()
{
    unitChange->curvesReloaded();
    const Settings& s = Settings::instance();
    for (int i = 0; i < list.size(); ++i) {
        const ViewPoints points = session->viewPoints(i);
        auto data = QSharedPointer<QCPCurveDataContainer>::create();
        data->set(curvePointsOf(points), true);
        // With their summary: a replot then never sums a long trace's points to see them unchanged.
        if (auto* trace = qobject_cast<TraceCurve*>(list[i]))
            trace->setData(data, CurveScan::summarize(*data));
        else
            list[i]->setData(data);
        markPointsChanged(list[i]);
        list[i]->setPen(traceCurvePen(s.graph_color, i, s.selected_graph_color));
    }
    DrawingStore::forPlot(plot).refresh();
}

void ContourCurves::changeUnit()
{
    unitChange->start(*session);
    axesTakeUnit();
}

void ContourCurves::axesTakeUnit()
{
    const double perMicrometre = session->unit().perMicrometre();
    if (axesPerMicrometre > 0.0 && perMicrometre != axesPerMicrometre) {
        const double factor = perMicrometre / axesPerMicrometre;
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis})
            axis->setRange(axis->range().lower * factor, axis->range().upper * factor);
    }
    axesPerMicrometre = perMicrometre;
}

void ContourCurves::settleUnit()
{
    unitChange->settle();
}

void ContourCurves::dropUnitChange()
{
    unitChange->drop();
}

bool ContourCurves::unitPending() const
{
    return unitChange->pending();
}

void ContourCurves::createUnitChange()
{
    using CurvePoints = QVector<QCPCurveData>;
    ContourUnitChange::View steps;
    steps.shape = [](const ViewPoints& points) {
        CurvePoints data(points.x.size());
        for (int j = 0; j < data.size(); ++j)
            data[j] = QCPCurveData(j, points.x[j], points.y[j]);
        return std::any(data);
    };
    // Nothing is drawn, and the plot's input waits, until the change is shown.
    steps.begin = [this] {
        unitBatch.reset(new PlotWidget::ReplotBatch({plot}));
        heldInput->hold();
    };
    steps.showCurves = [this](const QVector<std::any>& points) {
        const Settings& s = Settings::instance();
        for (int i = 0; i < list.size() && i < points.size(); ++i) {
            list[i]->data()->set(std::any_cast<const CurvePoints&>(points.at(i)), true);
            markPointsChanged(list[i]);
            list[i]->setPen(traceCurvePen(s.graph_color, i, s.selected_graph_color));
        }
        DrawingStore::forPlot(plot).refresh();
    };
    steps.measurements = [this] {
        QList<int> ids;
        if (manager)
            for (Measurement* m : manager->kept())
                ids.append(m->id());
        return ids;
    };
    steps.refresh = [this](int id) { manager->refreshOne(id, true); };
    steps.end = [this](bool finished) {
        if (finished && manager)
            manager->finishRefresh();
        // The held clicks land where the operator saw them, before the view is fitted anew; a
        // dropped change's are dropped with it (its caller draws everything anew).
        if (finished)
            heldInput->release();
        else
            heldInput->discard();
        // The fit draws the plot: the held replots are not made first.
        if (unitBatch)
            unitBatch->dismiss();
        unitBatch.reset();
        if (finished)
            fit();
    };
    unitChange = new ContourUnitChange(std::move(steps), this);
}
