#include "rmsemeasurement.h"

#include "curvelinesums.h"
#include "curvepoints.h"
#include "deviationmath.h"
#include "emeasurements.h"
#include "plotwidget.h"

RMSEMeasurement::RMSEMeasurement(PlotWidget* plot, int curveCount)
    : ErrorMeasurement(M_RMSE, plot, measurementTypeName(M_RMSE), curveCount, 1)
{
    finishConstruction("RMSEMeasurement started", false);
}

void RMSEMeasurement::recalculate()
{
    // The residuals straight from the step's points (their pass finds the lowest point that
    // places the band too); a stretch with a coordinate that is no number goes the long way, as
    // a series.
    const CurveRange points = stepRange(0);
    // A long stretch (an operator's drag over much of a long trace) takes its line and its
    // points' extent from the curve's kept sums: the in-order fit over every point would cost
    // each move of the drag a pass over them. A short one is fitted point by point.
    constexpr int kSummedStretch = 1 << 16;
    KnownStretch known;
    const bool summed =
        points.size() >= kSummedStretch && curveStretch(points.curve, points.first, points.last, &known);
    LineResiduals residuals;
    const bool direct = lineResiduals(points.first, points.last, &residuals, summed ? &known : nullptr);
    double height = 0.0;
    const CurveRange run =
        lineStretch(&height, direct ? std::optional<double>(residuals.lowest) : std::nullopt);
    if (run.isEmpty())
        return;
    if (direct) {
        showLineResult(residuals.high - residuals.low, residuals, run.curve, height);
        return;
    }
    const DeviationSeries series = lineDeviations(run.first, run.last);
    double spread = 0.0;
    if (!deviationSpread(series.ds, &spread))
        return;
    showLineResult(spread, series, height);
}
