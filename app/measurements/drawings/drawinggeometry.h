#pragma once

#include <QPointF>

#include <algorithm>
#include <cmath>

// Plane geometry of the drawing comparison. Points are in plot coordinates; angles of arcs in
// radians, counter-clockwise from +x. No function loops on NaN or infinite input.
namespace DrawingGeometry
{

// |a − b|.
inline double pointDistance(const QPointF& a, const QPointF& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}
// The orthogonal projection of p on the straight line through a and b; a itself when a = b.
QPointF projectOnLine(const QPointF& p, const QPointF& a, const QPointF& b);
// Distance from p to the segment a–b: to the foot of the perpendicular when its parameter t
// along a→b lies in [0, 1], else to the nearer end; |p − a| for a = b.
// Inline: the fits call it millions of times.
inline double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
// The same with the segment's direction d = b − a and its squared length dd = d·d given (a
// search measures many points against one segment).
inline double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b, double dx, double dy,
                                double len2)
{
    if (!(len2 > 0))
        return pointDistance(p, a);
    // The foot's parameter decides, not a box test on the rounded foot: for an axis-parallel
    // segment the rounded foot can fall just outside its zero-height box.
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2;
    if (t >= 0 && t <= 1)
        return pointDistance(p, QPointF(a.x() + t * dx, a.y() + t * dy));
    return std::min(pointDistance(p, a), pointDistance(p, b));
}
inline double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return distanceToSegment(p, a, b, dx, dy, dx * dx + dy * dy);
}
// atan2(b.y − a.y, b.x − a.x) in radians.
double directionAngle(const QPointF& a, const QPointF& b);
// Distance from p to the arc of centre c and radius r running counter-clockwise from start to
// end: | |p − c| − r | when p's direction from c lies on the arc (a span of 2π or more is the
// whole circle), else the distance to the nearer end point. Non-finite angles give the
// distance to the full circle.
double distanceToArc(const QPointF& p, const QPointF& c, double r, double start, double end);
// The same with the directions of the start and the end given: (cos, sin) of each, as std::cos
// and std::sin give them (a search measures many points against one arc).
double distanceToArc(const QPointF& p, const QPointF& c, double r, double start, double end, const QPointF& s,
                     const QPointF& e);

} // namespace DrawingGeometry
