/*
 * Sets up the mean-height tool as a two-point distance measurement over range selections. Each
 * recalculation goes through recalculateRuns with meanLevelRun.
 */
#include "meanheightmeasurement.h"

#include "emeasurements.h"

#include <logger.h>

MeanHeightMeasurement::MeanHeightMeasurement(PlotWidget* plot, int curveCount)
    : DistanceMeasurement(M_MEAN_HEIGHT, plot, measurementTypeName(M_MEAN_HEIGHT), 2)
{
    prepareRunSelection(curveCount);
    // The first point starts as a point reference with no curve.
    setFirstPoint(curvePointRef(nullptr, 0));
    logger.log(LogLevel::INFO, "MeanHeightMeasurement started");
}

void MeanHeightMeasurement::recalculate()
{
    recalculateRuns(&meanLevelRun);
}
