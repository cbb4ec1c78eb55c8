/*
 * Measures the radius of one selected arc by fitting a circle to step 0's points and drawing it.
 */
#include "regularradiusmeasurement.h"

#include "emeasurements.h"

#include <logger.h>

RegularRadiusMeasurement::RegularRadiusMeasurement(PlotWidget* plot, int curveCount)
    : CurvatureMeasurement(M_REGULAR_RADIUS, plot, measurementTypeName(M_REGULAR_RADIUS), curveCount, 1)
{
    logger.log(LogLevel::INFO, "RegularRadiusMeasurement started");
}

void RegularRadiusMeasurement::recalculate()
{
    // Nothing is fitted until the step is selected and holds points.
    if (!allStepsSelected() || !stepHasPoints(0))
        return;
    QPointF centre;
    double r = 0;
    if (fitCircle({0}, &centre, &r))
        drawRadius(centre, r);
}
