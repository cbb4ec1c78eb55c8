#pragma once

#include "curvaturemeasurement.h"

#include <QPointF>

#include <vector>

// "Окружность" of a given radius: a circle of the radius the operator typed, placed by a
// compass search from the circle fitted to one dragged stretch and then moved vertically until
// it rests against the profile. The radius is in the display unit current at construction and
// follows later unit changes.
class CircumfAGSpecified : public CurvatureMeasurement
{
public:
    CircumfAGSpecified(PlotWidget* plot, int curveCount, double radius);
    // Carries the given radius from the previous display unit to the one of "view/axis_unit",
    // then takes that unit.
    void applySettings() override;
    // Places the circle against step 0's points; nothing is placed for a radius that is not a
    // positive finite number.
    void recalculate() override;

    // Sum over the points of | R − |p − c| |.
    double fitError(const std::vector<QPointF>& points, QPointF c) const;
    // True when every point lies strictly farther than R from c.
    bool allPointsOutside(const std::vector<QPointF>& points, QPointF c) const;
    // Compass search of the centre, from start (bounded).
    QPointF searchCircleCentre(const std::vector<QPointF>& points, QPointF start) const;
    // Vertical move until the circle rests against the points (bounded).
    QPointF touchCircleToProfile(const std::vector<QPointF>& points, QPointF start) const;

    // The placed circle in plot coordinates (display unit); radius is the given radius.
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0;
};
