#pragma once

#include <QPointF>
#include <QVector>

// Intersections of the geometry elements of a contour: circles (centre, radius), lines
// y = k·x + b and vertical lines x = X. Results are in the units of the elements.
namespace Algos
{

struct Circle {
    double cx = 0;
    double cy = 0;
    double r = 0;
};

struct Line {
    double k = 0; // slope
    double b = 0; // intercept
};

// Two circles: none when apart, nested or concentric; one point when touching from outside,
// the touching point twice when touching from inside; otherwise two points. Circles whose
// overlap vanishes only by rounding touch in one point.
QVector<QPointF> intersectCircles(const Circle& first, const Circle& second);
// Vertical line x = X and a circle: (X, cy + s) then (X, cy − s) when the line cuts the circle
// strictly inside; a tangent line gives none.
QVector<QPointF> intersectVerticalLineWithCircle(double X, const Circle& circle);
// Line and circle: none, one (tangent) or two points, the smaller x first.
QVector<QPointF> intersectLineWithCircle(const Line& line, const Circle& circle);
// Vertical line x = X and a line: the single point (X, k·X + b).
QVector<QPointF> intersectVerticalLineWithLine(double X, const Line& line);
// Two lines: none when parallel (or coinciding), else the single crossing point.
QVector<QPointF> intersectLines(const Line& first, const Line& second);

} // namespace Algos
