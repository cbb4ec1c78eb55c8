#pragma once

#include "curvaturemeasurement.h"

// "Радиус": the radius of the circle fitted to one dragged arc.
class RegularRadiusMeasurement : public CurvatureMeasurement
{
public:
    RegularRadiusMeasurement(PlotWidget* plot, int curveCount);
    // Fits the circle to step 0 and draws it; a fit that is not finite (fewer than three
    // distinct points, collinear points) leaves the drawing as it was.
    void recalculate() override;
};
