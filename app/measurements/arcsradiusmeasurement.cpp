/*
 * Fits one circle to the points of both dragged arcs taken together and draws its radius. Until
 * every step is selected and there are exactly two selections, it only asks for the two arcs
 * through the status text.
 */
#include "arcsradiusmeasurement.h"

#include "emeasurements.h"

#include <logger.h>

ArcsRadiusMeasurement::ArcsRadiusMeasurement(PlotWidget* plot, int curveCount)
    : CurvatureMeasurement(M_ARCS_RADIUS, plot, measurementTypeName(M_ARCS_RADIUS), curveCount, 2)
{
    logger.log(LogLevel::INFO, "ArcsRadiusMeasurement started");
}

void ArcsRadiusMeasurement::recalculate()
{
    if (!allStepsSelected() || selectionCount() != 2) {
        emit statusText(QStringLiteral("Выделите две арки"));
        return;
    }
    QPointF centre;
    double r = 0;
    if (fitCircle({0, 1}, &centre, &r))
        drawRadius(centre, r);
}
