/*
 * Builds the circle element from one dragged stretch. recalculate fits a circle to step 0, stores
 * its centre and radius in public fields, moves reference point 0 to the centre and shows the
 * circle. circleOfElement reads the same three fields from either circle element class.
 */
#include "circumfagmeasurement.h"

#include "circumfagspecified.h"
#include "emeasurements.h"

#include <logger.h>

CircumfAGMeasurement::CircumfAGMeasurement(PlotWidget* plot, int curveCount)
    : CurvatureMeasurement(M_CIRCUMF_AG, plot, QStringLiteral("Радиус"), curveCount, 1)
{
    setName(measurementTypeName(type()));
    // The circle element draws no value label of its own.
    placeValueLabel = false;
    logger.log(LogLevel::INFO, "CircumfAGMeasurement started");
}

void CircumfAGMeasurement::recalculate()
{
    // Until step 0 is selected and holds points, the fields and the drawing keep their last
    // values.
    if (!allStepsSelected() || !stepHasPoints(0))
        return;
    QPointF centre;
    double r = 0;
    if (!fitCircle({0}, &centre, &r))
        return;
    centreX = centre.x();
    centreY = centre.y();
    radius = r;
    // The element's value is its radius.
    radiusValue = r;
    radiusDrawn = true;
    // The centre becomes reference point 0, so it can be picked like any other measured point.
    setReperPoint(0, centre);
    drawCircle(centre, r);
    setCircleVisible(true);
}

bool circleOfElement(const Measurement* m, double* centreX, double* centreY, double* radius)
{
    if (const auto* c = dynamic_cast<const CircumfAGMeasurement*>(m)) {
        *centreX = c->centreX;
        *centreY = c->centreY;
        *radius = c->radius;
        return true;
    }
    if (const auto* c = dynamic_cast<const CircumfAGSpecified*>(m)) {
        *centreX = c->centreX;
        *centreY = c->centreY;
        *radius = c->radius;
        return true;
    }
    return false;
}
