#include "contourcurves.h"

#include "abstracttrace.h"
#include "contoursession.h"
#include "contourunitchange.h"
#include "contourview.h"
#include "deviationplot.h"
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
    // A long deviation band is scanned again at every unit change and every zoom: on a worker,
    // so that the window's thread stays free with many measurements on long traces.
    DeviationPlot::makeBandsAway(plot);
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

namespace
{
// A curve's points made ready for it: point j at t = j, with their summary (so that a replot
// never sums a long trace's points to see them unchanged) and their index (so that neither the
// first pointer move nor the first label placed goes over them). Made on any thread.
struct PreparedCurve {
    QSharedPointer<QCPCurveDataContainer> data;
    CurveScan::Summary summary;
    CurveIndex index; // for the hit test and the labels' obstacles
};

PreparedCurve prepareCurve(const ViewPoints& points)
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
    PreparedCurve prepared;
    prepared.data = QSharedPointer<QCPCurveDataContainer>::create();
    prepared.data->set(data, true);
    prepared.summary = CurveScan::summarize(*prepared.data);
    prepared.index =
        CurveIndex::of(*prepared.data, [](const QCPCurveData& d) { return QPointF(d.key, d.value); });
    return prepared;
}

// The curve takes the prepared points (shared, not copied) and its pen.
void takeCurve(QCPCurve* curve, const PreparedCurve& prepared, int index)
{
    if (auto* trace = qobject_cast<TraceCurve*>(curve))
        trace->setData(prepared.data, prepared.summary, prepared.index);
    else
        curve->setData(prepared.data);
    markPointsChanged(curve);
    const Settings& s = Settings::instance();
    curve->setPen(traceCurvePen(s.graph_color, index, s.selected_graph_color));
}

// How many points the traces have in all.
qint64 pointCount(const QVector<const AbstractTrace*>& traces)
{
    qint64 n = 0;
    for (const AbstractTrace* trace : traces) {
        if (!trace)
            continue;
        ConstTraceDataView data = trace->getData();
        if (!data->isEmpty())
            n += data->first().size();
    }
    return n;
}
} // namespace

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
    plot->legend->setVisible(shown.size() > 1);
    // Long traces become curves on a worker: the tab is shown at once, its curves when they are
    // ready. Until then its plot is not drawn and the clicks on it are dropped (they were aimed
    // at an empty plot), so nothing is measured on a curve without its points.
    if (pointCount(shown) > kPreparedAtOnce) {
        preparing = true;
        unitChange->start(*session);
    } else {
        reload();
    }
}

void ContourCurves::reload()
{
    unitChange->curvesReloaded();
    for (int i = 0; i < list.size(); ++i)
        takeCurve(list[i], prepareCurve(session->viewPoints(i)), i);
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
    ContourUnitChange::View steps;
    steps.shape = [](const ViewPoints& points) { return std::any(prepareCurve(points)); };
    // Nothing is drawn, and the plot's input waits, until the change is shown.
    steps.begin = [this] {
        unitBatch.reset(new PlotWidget::ReplotBatch({plot}));
        heldInput->hold();
    };
    steps.showCurves = [this](const QVector<std::any>& points) {
        for (int i = 0; i < list.size() && i < points.size(); ++i)
            takeCurve(list[i], std::any_cast<const PreparedCurve&>(points.at(i)), i);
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
        // dropped change's are dropped with it (its caller draws everything anew), and so are
        // those made before the tab ever showed its curves.
        if (finished && !preparing)
            heldInput->release();
        else
            heldInput->discard();
        preparing = false;
        // The fit draws the plot: the held replots are not made first.
        if (unitBatch)
            unitBatch->dismiss();
        unitBatch.reset();
        if (finished)
            fit();
    };
    unitChange = new ContourUnitChange(std::move(steps), this);
}
