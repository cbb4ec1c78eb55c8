#include "rmsemeasurement.h"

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
    double height = 0.0;
    const CurveRange run = lineStretch(&height);
    if (run.isEmpty())
        return;
    // The residuals straight from the points; a stretch with a coordinate that is no number
    // goes the long way, as a series.
    LineResiduals residuals;
    if (lineResiduals(run.first, run.last, &residuals)) {
        showLineResult(residuals.high - residuals.low, residuals, run.curve, height);
        return;
    }
    const DeviationSeries series = lineDeviations(run.first, run.last);
    double spread = 0.0;
    if (!deviationSpread(series.ds, &spread))
        return;
    showLineResult(spread, series, height);
}
