#pragma once

#include <QList>
#include <QPointF>

class Measurement;

// Intersections of finished geometry elements, read from the measurement objects: circles
// (centre and radius), lines y = k·x + b (the horizontal and two-point lines and the thread's
// mean line: coefficients [k, b]) and vertical lines (x = the second coefficient). The routines
// that mix kinds find the circle or the vertical line by its GeometryKind, in either order. An element
// without finite geometry (a line through one point clicked twice, a circle not fitted) meets nothing. Points
// in the units of the elements.

// Two circles: none, one (touching from outside), the touching point twice (from inside) or two.
QList<QPointF> intersectCircles(const Measurement* first, const Measurement* second);
// A vertical line and a circle: (X, cy + s) then (X, cy − s) when it cuts strictly inside.
QList<QPointF> intersectVerticalLineWithCircle(const Measurement* a, const Measurement* b);
// A line and a circle: none, one (tangent) or two points.
QList<QPointF> intersectLineWithCircle(const Measurement* a, const Measurement* b);
// A vertical line and a line: the single point (X, k·X + b).
QList<QPointF> intersectVerticalLineWithLine(const Measurement* a, const Measurement* b);
// Two lines: none when parallel, else their crossing.
QList<QPointF> intersectLines(const Measurement* first, const Measurement* second);
