/*
 * Closed-form intersections of circles and straight lines. Each function solves its pair of
 * equations directly, returns the points in a fixed order and returns an empty vector when there
 * is no real solution.
 */
#include "intersections.h"

#include <cmath>

namespace Algos
{

QVector<QPointF> intersectCircles(const Circle& first, const Circle& second)
{
    const double x1 = first.cx, y1 = first.cy, r1 = first.r;
    const double x2 = second.cx, y2 = second.cy, r2 = second.r;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Rejects circles too far apart (d > r1 + r2), one inside the other (d < |r2 − r1|) and
    // identical circles.
    if (d > r1 + r2 || d < std::abs(r2 - r1) || (d == 0 && r1 == r2))
        return {};
    if (!(d > 0)) // concentric or NaN input
        return {};

    // h is the distance from the first centre, along the centre line, to the chord's midpoint
    // (baseX, baseY), and q is the chord's half-length; e.g. centres (0, 0) and (8, 0) with radii
    // 5 give h = 4 and q = 3, so the points are (4, −3) then (4, 3).
    const double h = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double q2 = r1 * r1 - h * h;
    const double baseX = x1 + dx * h / d;
    const double baseY = y1 + dy * h / d;
    QVector<QPointF> points;
    if (q2 < 0) {
        // The circles touch and rounding made the chord's half-length imaginary: the touching
        // point, once for circles touching from outside, twice from inside as for exact touching.
        const QPointF touch(baseX, baseY);
        // Whichever touching condition d lies closer to decides between inside and outside.
        const bool outside = std::abs(d - (r1 + r2)) <= std::abs(d - std::abs(r2 - r1));
        if (!outside)
            points << touch;
        points << touch;
        return points;
    }
    const double q = std::sqrt(q2);
    // Exact touching from outside gives one point; from inside, both pushes give the same point.
    if (d != r1 + r2)
        points << QPointF(baseX + dy * q / d, baseY - dx * q / d);
    points << QPointF(baseX - dy * q / d, baseY + dx * q / d);
    return points;
}

QVector<QPointF> intersectVerticalLineWithCircle(double X, const Circle& circle)
{
    if (circle.cx - circle.r < X && X < circle.cx + circle.r) {
        const double s = std::sqrt(circle.r * circle.r - (X - circle.cx) * (X - circle.cx));
        return {QPointF(X, circle.cy + s), QPointF(X, circle.cy - s)};
    }
    return {};
}

QVector<QPointF> intersectLineWithCircle(const Line& line, const Circle& circle)
{
    const double k = line.k, b = line.b;
    const double cx = circle.cx, cy = circle.cy, r = circle.r;
    // Substituting y = kx + b gives (k² + 1)x² + l·x + c = 0, and D is its discriminant; !(D >= 0)
    // below also rejects NaN. Example: y = 0 and the unit circle give l = 0, c = −1, D = 4, so x =
    // −1 then 1.
    const double l = 2 * k * b - 2 * cx - 2 * cy * k;
    const double c = b * b - r * r + cx * cx + cy * cy - 2 * cy * b;
    const double D = l * l - c * (4 * k * k + 4);
    if (!(D >= 0))
        return {};
    const double x1 = (-l - std::sqrt(D)) / (2 * k * k + 2);
    const double x2 = (-l + std::sqrt(D)) / (2 * k * k + 2);
    QVector<QPointF> points{QPointF(x1, k * x1 + b)};
    // A zero discriminant gives equal roots, which are kept once.
    if (x2 != x1)
        points << QPointF(x2, k * x2 + b);
    return points;
}

QVector<QPointF> intersectVerticalLineWithLine(double X, const Line& line)
{
    return {QPointF(X, line.k * X + line.b)};
}

QVector<QPointF> intersectLines(const Line& first, const Line& second)
{
    if (first.k == second.k)
        return {};
    // Solved from k1·x + b1 = k2·x + b2.
    const double x = (second.b - first.b) / (first.k - second.k);
    return {QPointF(x, first.k * x + first.b)};
}

} // namespace Algos
