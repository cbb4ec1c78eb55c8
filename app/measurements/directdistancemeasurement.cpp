/*
 * Measures the straight distance between two trace points with directDimension; it has one step,
 * so a trace point under the marker starts as both ends.
 */
#include "directdistancemeasurement.h"

#include "distancelog.h"
#include "emeasurements.h"

// The 1 is stepsNeeded: the base constructor then seeds both points from the marker.
DirectDistanceMeasurement::DirectDistanceMeasurement(PlotWidget* plot)
    : DistanceMeasurement(M_DIRECT_DISTANCE, plot, measurementTypeName(M_DIRECT_DISTANCE), 1)
{
    emit statusText(name() + QStringLiteral(": выделите участок измерения"));
    logDistanceStart("DirectDistanceMeasurement", leftPoint());
}

void DirectDistanceMeasurement::recalculate()
{
    drawPointDimension(&directDimension);
}
