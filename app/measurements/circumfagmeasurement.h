#pragma once

#include "curvaturemeasurement.h"

// "Окружность": the circle fitted to one dragged stretch, a geometry element that finishes with
// the drag. Its centre and radius are read by the intersection routines.
class CircumfAGMeasurement : public CurvatureMeasurement
{
public:
    CircumfAGMeasurement(PlotWidget* plot, int curveCount);
    // Fits the circle to step 0, moves the centre point and shows the circle; a fit that is
    // not finite leaves everything as it was.
    void recalculate() override;

    // The fitted circle in plot coordinates (display unit); (0, 0) and 0 until fitted.
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0;
};

// Centre and radius of a circle element (CircumfAGMeasurement or CircumfAGSpecified); false for
// any other measurement.
bool circleOfElement(const Measurement* m, double* centreX, double* centreY, double* radius);
