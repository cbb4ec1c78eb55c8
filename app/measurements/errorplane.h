#pragma once

#include "errormeasurement.h"

#include <functional>

// Deviation of one selected stretch from the imported drawing: the mean distance of the
// selected points from the drawing's nearest line, circle or arc. Without a drawing (or one
// holding only ellipses) there is nothing to measure: the value stays unknown.
class ErrorPlane : public ErrorMeasurement
{
    Q_OBJECT
public:
    // Distance of a point (plot coordinates) from the drawing; 1e100 or more means no drawing.
    using DrawingDistance = std::function<double(double x, double y)>;

    // Measures against the drawing imported on this plot.
    ErrorPlane(PlotWidget* plot, int curveCount);
    // Measures against the given distance function.
    ErrorPlane(PlotWidget* plot, int curveCount, DrawingDistance distance);

    void recalculate() override;
    QString groupName() const override { return QStringLiteral("Отклонения от графика"); }

private:
    DrawingDistance distance;
};
