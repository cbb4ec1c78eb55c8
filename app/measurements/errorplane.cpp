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

ErrorPlane::ErrorPlane(PlotWidget* plot, int curveCount)
    : ErrorPlane(plot, curveCount, [plot](double x, double y) { return distanceToDrawing(plot, x, y); })
{
}

ErrorPlane::ErrorPlane(PlotWidget* plot, int curveCount, DrawingDistance distance)
    // Named as its tool button: a line deviation and a drawing deviation must not read alike.
    : ErrorMeasurement(M_ERROR_PLANE, plot, QStringLiteral("Отклонение от чертежа"), curveCount, 1),
      distance(std::move(distance))
{
    finishConstruction("ErrorPlane started", false);
}

void ErrorPlane::recalculate()
{
    double height = 0.0;
    const CurveRange run = lineStretch(&height);
    if (run.isEmpty() || !distance)
        return;
    DeviationSeries series;
    series.xs.reserve(run.size());
    series.ds.reserve(run.size());
    double sum = 0.0;
    for (const QCPCurveData* p = run.first; p < run.last; ++p) {
        const double d = distance(p->key, p->value);
        if (!(d < kNoDrawing)) {
            // Nothing to compare with (never was, or the drawing went): no value, no band, and
            // the status says so.
            clearResult();
            return;
        }
        series.xs.append(p->key);
        series.ds.append(d);
        sum += d;
    }
    showLineResult(sum / series.ds.size(), series, height);
}
