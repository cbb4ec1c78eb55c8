/*
 * Places a circle of the radius the operator gave against one dragged stretch. recalculate first
 * carries that radius into the current display unit. It then lets CurvatureSearch place the
 * circle, starting from the freely fitted centre, and draws the result as reference point 0 and
 * the circle. The four search helpers forward to the matching CurvatureSearch routines with the
 * stored radius.
 */
#include "circumfagspecified.h"

#include "curvaturesearch.h"
#include "emeasurements.h"

#include <logger.h>

#include <cmath>
#include <limits>

CircumfAGSpecified::CircumfAGSpecified(PlotWidget* plot, int curveCount, double radius)
    : CurvatureMeasurement(M_CIRCUMF_AG_SPECIFIED, plot, QStringLiteral("Радиус"), curveCount, 1),
      radius(radius)
{
    setName(measurementTypeName(type()));
    placeValueLabel = false;
    logger.log(LogLevel::INFO, "CircumfAGMeasurement started");
}

void CircumfAGSpecified::applySettings()
{
    // The factor must be read before renewDisplayUnit takes the new unit, or it would compare a
    // unit with itself; with a factor of 1000, a radius of 2 becomes 2000.
    radius *= displayUnit.factorTo(DisplayUnit::current());
    renewDisplayUnit();
}

void CircumfAGSpecified::recalculate()
{
    if (!allStepsSelected())
        return;
    // Applied on every recalculation, so the radius is in the current unit before the search uses
    // it.
    applySettings();
    if (!stepHasPoints(0))
        return;
    QPointF fitted(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    double fittedRadius = 0;
    fitCircle({0}, &fitted, &fittedRadius); // a failed fit starts the search from the centroid
    QPointF centre;
    // A failed placement leaves the previous centre, fields and drawing as they were.
    if (!CurvatureSearch::placeCircle(selectedPoints(0), fitted, radius, &centre))
        return;
    centreX = centre.x();
    centreY = centre.y();
    radiusValue = radius;
    radiusDrawn = true;
    setReperPoint(0, centre);
    drawCircle(centre, radius);
    setCircleVisible(true);
}

double CircumfAGSpecified::fitError(const std::vector<QPointF>& points, QPointF c) const
{
    return CurvatureSearch::fitError(points, c, radius);
}

bool CircumfAGSpecified::allPointsOutside(const std::vector<QPointF>& points, QPointF c) const
{
    return CurvatureSearch::allPointsOutside(points, c, radius);
}

QPointF CircumfAGSpecified::searchCircleCentre(const std::vector<QPointF>& points, QPointF start) const
{
    return CurvatureSearch::searchCircleCentre(points, start, radius);
}

QPointF CircumfAGSpecified::touchCircleToProfile(const std::vector<QPointF>& points, QPointF start) const
{
    return CurvatureSearch::touchCircleToProfile(points, start, radius);
}
