#pragma once

#include <QPointF>

// The levelling applied to a contour since its traces were last drawn: a rotation about the
// origin, then a shift, in stored micrometres, so it can be applied again to fresh points in any
// display unit: p' = R(rotation)·p + shift.
struct LevellingTransform {
    double rotation = 0.0; // radians, counter-clockwise
    QPointF shift;
    bool isIdentity() const { return rotation == 0.0 && shift.isNull(); }
};

// `t` followed by a turn by `angle` (radians) about `centre` (micrometres).
LevellingTransform composeLevelling(const LevellingTransform& t, double angle, QPointF centre);
// Where `t` takes the point p.
QPointF applyLevelling(const LevellingTransform& t, QPointF p);
