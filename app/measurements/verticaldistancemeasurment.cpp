/*
 * Vertical distance: the constructor logs the start point, and each recalculation draws the
 * dimension line through the vertical-dimension drawer.
 */
#include "verticaldistancemeasurment.h"

#include "distancelog.h"
#include "emeasurements.h"

VerticalDistanceMeasurment::VerticalDistanceMeasurment(PlotWidget* plot)
    : DistanceMeasurement(M_VERTICAL_DISTANCE, plot, measurementTypeName(M_VERTICAL_DISTANCE), 1)
{
    logDistanceStart("VerticalDistanceMeasurment", leftPoint());
}

void VerticalDistanceMeasurment::recalculate()
{
    drawPointDimension(&verticalDimension);
}
