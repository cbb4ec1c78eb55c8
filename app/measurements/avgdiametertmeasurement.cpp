#include "avgdiametertmeasurement.h"

#include "emeasurements.h"
#include "plotwidget.h"

AvgDiametertMeasurement::AvgDiametertMeasurement(PlotWidget* plot)
    : DistanceMeasurement(M_AVG_DIAMETER, plot, measurementTypeName(M_AVG_DIAMETER), 2)
{
    // Every listed curve, the reference points' own curves included.
    prepareRunSelection(plot->curveCount());
    setFirstPoint(curvePointRef(nullptr, 0));
}

void AvgDiametertMeasurement::recalculate()
{
    recalculateRuns(&fittedLineRun);
}
