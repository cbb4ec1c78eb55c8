#include "rmsemeasurement.h"

#include "curvepoints.h"
#include "deviationmath.h"
#include "emeasurements.h"
#include "plotwidget.h"

RMSEMeasurement::RMSEMeasurement(PlotWidget* plot, int curveCount)
    : ErrorMeasurement(M_RMSE, plot, QStringLiteral("Отклонение от прямой"), curveCount, 1)
{
    finishConstruction("RMSEMeasurement started", false);
}

void RMSEMeasurement::recalculate()
{
    const SelectionStep* step = selection(0);
    if (!step || !step->plottable)
        return;
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(false);
    const CurveRange run = curveRange(*step);
    const double height = updateAnchors(run.curve, step->begin, step->end - 1);
    if (run.isEmpty())
        return;
    const DeviationSeries series = lineDeviations(run.first, run.last);
    double spread = 0.0;
    if (!deviationSpread(series.ds, &spread))
        return;
    setResult(spread);
    showDeviations(series.xs, series.ds, height);
    showResult();
}
