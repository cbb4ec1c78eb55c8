/*
 * Composes and applies contour levellings kept as a rotation about the origin followed by a shift.
 */
#include "levelling.h"

#include <cmath>

LevellingTransform composeLevelling(const LevellingTransform& t, double angle, QPointF centre)
{
    // R(a)·(R(r)·p + s − c) + c = R(r + a)·p + R(a)·(s − c) + c
    const double ca = std::cos(angle), sa = std::sin(angle);
    const QPointF d = t.shift - centre;
    LevellingTransform out;
    out.rotation = t.rotation + angle;
    // Identity with angle π/2 about (1, 0): d = (−1, 0) turns to (0, −1), so the shift is (1, −1).
    out.shift = QPointF(ca * d.x() - sa * d.y(), sa * d.x() + ca * d.y()) + centre;
    return out;
}

QPointF applyLevelling(const LevellingTransform& t, QPointF p)
{
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    return QPointF(c * p.x() - s * p.y(), s * p.x() + c * p.y()) + t.shift;
}
