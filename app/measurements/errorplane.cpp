#include "errorplane.h"

#include "curvepoints.h"
#include "deviationmath.h"
#include "drawingstore.h"
#include "emeasurements.h"
#include "plotwidget.h"

#include <constants.h>

namespace
{

// distanceToDrawing's answer for a drawing without lines, circles or arcs.
constexpr double kNoDrawing = 1e99;

} // namespace

ErrorPlane::ErrorPlane(PlotWidget* plot, int curveCount) : ErrorPlane(plot, curveCount, DrawingDistance()) {}

ErrorPlane::ErrorPlane(PlotWidget* plot, int curveCount, DrawingDistance distance)
    // Named as its tool button: a line deviation and a drawing deviation must not read alike.
    : ErrorMeasurement(M_ERROR_PLANE, plot, measurementTypeName(M_ERROR_PLANE), curveCount, 1),
      distance(std::move(distance))
{
    finishConstruction("ErrorPlane started", false);
}

QString ErrorPlane::labelCaption() const
{
    return title;
}

QString ErrorPlane::resultCaption() const
{
    // The drawing's name with the value against it, so the plot tells the deviations apart.
    return title.isEmpty() || !hasValue() ? title : title + QStringLiteral(" ") + valueText();
}

ErrorPlane::DrawingDistance ErrorPlane::distanceForStretch(const CurveRange& run)
{
    if (distance)
        return distance;
    const DrawingStore* store = DrawingStore::find(parentPlot);
    if (!store)
        return DrawingDistance();
    const DrawingSet& drawings = store->drawings();
    // Until the stretch is fixed (or while it has none) the deviation takes the drawing nearest to
    // it; then it keeps it.
    if ((!labelPending && !finished) || owner < 0) {
        QVector<QPointF> points;
        points.reserve(run.size());
        for (const QCPCurveData* p = run.first; p < run.last; ++p)
            points.append(QPointF(p->key, p->value));
        owner = drawings.nearestTo(points);
        // Its drawing is named in its row, label, status and protocol; the name stays once the
        // drawing goes, so the "неизвестно" says whose it was.
        title = owner < 0 ? QString() : drawings.title(owner);
        measurementName = title.isEmpty() ? measurementTypeName(M_ERROR_PLANE)
                                          : measurementTypeName(M_ERROR_PLANE) + QStringLiteral(" ") + title;
    }
    if (owner < 0 || !drawings.contains(owner))
        return DrawingDistance();
    const int drawing = owner;
    return
        [store, drawing](double x, double y) { return store->drawings().distanceTo(drawing, QPointF(x, y)); };
}

void ErrorPlane::recalculate()
{
    double height = 0.0;
    const CurveRange run = lineStretch(&height);
    if (run.isEmpty())
        return;
    const DrawingDistance toDrawing = distanceForStretch(run);
    if (!toDrawing) {
        // Nothing to compare with (never was, or its drawing went): no value, no band, and the
        // status says so.
        clearResult();
        return;
    }
    DeviationSeries series;
    series.xs.reserve(run.size());
    series.ds.reserve(run.size());
    double sum = 0.0;
    for (const QCPCurveData* p = run.first; p < run.last; ++p) {
        const double d = toDrawing(p->key, p->value);
        if (!(d < kNoDrawing)) {
            clearResult();
            return;
        }
        series.xs.append(p->key);
        series.ds.append(d);
        sum += d;
    }
    showLineResult(sum / series.ds.size(), series, height);
}
