#pragma once

#include "curvaturemeasurement.h"

// "Радиус (A)": the common radius of two dragged arcs, fitted as one set of points.
class ArcsRadiusMeasurement : public CurvatureMeasurement
{
public:
    ArcsRadiusMeasurement(PlotWidget* plot, int curveCount);
    // With both arcs selected, fits and draws the circle when the fit is finite; until then
    // asks for the two arcs.
    void recalculate() override;
};
