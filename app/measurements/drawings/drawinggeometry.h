#pragma once

#include <QPointF>

// Plane geometry of the drawing comparison. Points are in plot coordinates; angles of arcs in
// radians, counter-clockwise from +x. No function loops on NaN or infinite input.
namespace DrawingGeometry
{

// |a − b|.
double pointDistance(const QPointF& a, const QPointF& b);
// The orthogonal projection of p on the straight line through a and b; a itself when a = b.
QPointF projectOnLine(const QPointF& p, const QPointF& a, const QPointF& b);
// Distance from p to the segment a–b: to the foot of the perpendicular when its parameter t
// along a→b lies in [0, 1], else to the nearer end; |p − a| for a = b.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);
// atan2(b.y − a.y, b.x − a.x) in radians.
double directionAngle(const QPointF& a, const QPointF& b);
// Distance from p to the arc of centre c and radius r running counter-clockwise from start to
// end: | |p − c| − r | when p's direction from c lies on the arc (a span of 2π or more is the
// whole circle), else the distance to the nearer end point. Non-finite angles give the
// distance to the full circle.
double distanceToArc(const QPointF& p, const QPointF& c, double r, double start, double end);

} // namespace DrawingGeometry
