/*
 * Geometry helpers for the angle measurements: lines given as slope and intercept are intersected
 * and turned into unit directions, and angleShape combines vertex, directions and cursor into the
 * angle, arc and legs to draw. arcPointNear then finds where on that arc the label belongs. The
 * rest formats the angle and picks a nominal value.
 */
#include "anglegeometry.h"

#include "constants.h"

#include <QLineF>
#include <numberformat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace AngleGeometry
{

QPointF lineIntersection(double s1, double c1, double s2, double c2)
{
    const double x = (c2 - c1) / (s1 - s2);
    return QPointF(x, x * s1 + c1);
}

bool parallelSlopes(double s1, double s2)
{
    // The tolerance grows with the slopes but never falls below 1e-9: slopes 1000 and 1000.0000005
    // differ by 5e-7, within 1e-6, so they count as parallel.
    const double scale = std::max({1.0, std::abs(s1), std::abs(s2)});
    return std::abs(s1 - s2) <= 1e-9 * scale;
}

QVector2D slopeDirection(double slope)
{
    return QVector2D(10.0f, float(10.0 * slope)).normalized();
}

AngleShape angleShape(QPointF vertex, QVector2D d1, QVector2D d2, QPointF cursor)
{
    AngleShape s;
    const QVector2D toCursor(cursor - vertex);
    s.radius = toCursor.length();

    // Turn both directions into the cursor's half-plane.
    const QVector2D u = toCursor.normalized();
    // Flipping a direction that points away from the cursor chooses which of the two supplementary
    // angles is measured.
    if (QVector2D::dotProduct(d1, u) < 0)
        d1 = -d1;
    if (QVector2D::dotProduct(d2, u) < 0)
        d2 = -d2;

    // QLineF measures angles for a y axis pointing down: in plot coordinates m is the
    // counter-clockwise angle of d1 from +x, o the clockwise angle from d1 to d2.
    const QLineF a(0.0, 0.0, d1.x(), d1.y());
    const QLineF h(0.0, 0.0, 1.0, 0.0);
    const QLineF b(0.0, 0.0, d2.x(), d2.y());
    const double m = a.angleTo(h);
    double o = a.angleTo(b);
    // angleTo gives [0, 360); above 180 the shorter turn runs the other way and is taken negative,
    // so o lies in (-180, 180].
    if (o > 180.0)
        o = -b.angleTo(a);
    s.angle = std::abs(o);

    const double r = s.radius;
    s.arcTopLeft = QPointF(vertex.x() - r, vertex.y() - r);
    s.arcBottomRight = QPointF(vertex.x() + r, vertex.y() + r);
    s.startAngle16 = int(m * 16);
    s.spanAngle16 = int(-o * 16);

    const QVector2D v(vertex);
    s.firstLegFrom = (v - 0.2f * s.radius * d1).toPointF();
    s.firstLegTo = (v + 1.1f * s.radius * d1).toPointF();
    s.secondLegFrom = (v - 0.2f * s.radius * d2).toPointF();
    s.secondLegTo = (v + 1.1f * s.radius * d2).toPointF();
    return s;
}

QString angleText(double degrees, bool inDegrees)
{
    if (!std::isfinite(degrees))
        return noValueText;
    if (inDegrees)
        return fixedNumberText(degrees, 4) + QStringLiteral("°");
    return degreesMinutesSecondsText(degrees);
}

double nominalAngle(double value)
{
    static const int standard[] = {45, 90, 135, 180};
    int best = 45;
    // Example: 100 starts as result 100 with best 45; 90 is 10 away, so result 90 and best 10; 135
    // is 35 away, not nearer, so 90 stays.
    double result = std::trunc(value);
    for (int e : standard) {
        const double distance = std::abs(e - value);
        if (distance < best) {
            result = e;
            best = int(distance);
        }
    }
    return result;
}

QPointF arcPointNear(QPointF vertex, const AngleShape& shape, QPointF cursor)
{
    constexpr double kPi = 3.14159265358979323846;
    const double r = shape.radius;
    const double start = shape.startAngle16 / 16.0;
    const double span = shape.spanAngle16 / 16.0;
    const QPointF d = cursor - vertex;
    if (!(r > 0.0) || (d.x() == 0.0 && d.y() == 0.0))
        return vertex;
    // The cursor's angle measured from the arc's start the way the arc runs, in [0, 360).
    const double direction = span < 0 ? -1.0 : 1.0;
    const double at = std::atan2(d.y(), d.x()) * 180.0 / kPi;
    // The inner fmod can be negative; adding 360 and wrapping again gives [0, 360): start 30,
    // cursor at 10°, direction 1 give -20, then 340.
    const double along = std::fmod(std::fmod(direction * (at - start), 360.0) + 360.0, 360.0);
    double angle = start + direction * along;
    if (along > std::abs(span)) {
        // Outside the arc: its nearer end.
        const double pastEnd = along - std::abs(span);
        const double beforeStart = 360.0 - along;
        // A tie goes to the end: span 90 and along 225 are 135 past the end and 135 before the
        // start, so start + span is taken.
        angle = pastEnd <= beforeStart ? start + span : start;
    }
    const double a = angle * kPi / 180.0;
    return vertex + QPointF(r * std::cos(a), r * std::sin(a));
}

} // namespace AngleGeometry
