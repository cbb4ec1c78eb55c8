/*
 * Adapts measurement objects to the Algos intersection routines. circleOf reads a centre and
 * radius and refuses non-finite values and a radius not above zero. lineOf accepts only
 * ClickDistaceMeasurement objects with a finite line. order puts the element of the wanted kind
 * first. Every public routine returns an empty list when either element does not convert.
 */
#include "measurementintersections.h"

#include "circumfagmeasurement.h"
#include "clickdistacemeasurement.h"
#include "emeasurements.h"

#include <intersections.h>

#include <cmath>

namespace
{

bool circleOf(const Measurement* m, Algos::Circle* circle)
{
    double cx = 0, cy = 0, r = 0;
    if (!m || !circleOfElement(m, &cx, &cy, &r))
        return false;
    // A zero or negative radius is refused, so Algos only ever receives proper circles.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 0))
        return false;
    *circle = Algos::Circle{cx, cy, r};
    return true;
}

// [k, b] of a line element; for the vertical line b is its x position.
bool lineOf(const Measurement* m, Algos::Line* line)
{
    // qobject_cast gives null for any other family, so only click-built lines convert.
    const auto* click = qobject_cast<const ClickDistaceMeasurement*>(m);
    if (!click || !click->hasFiniteLine())
        return false;
    *line = Algos::Line{click->lineCoefficients()[0], click->lineCoefficients()[1]};
    return true;
}

QList<QPointF> toList(const QVector<QPointF>& v)
{
    return QList<QPointF>(v.begin(), v.end());
}

// The element of the pair of the given kind first.
void order(const Measurement*& ofKind, const Measurement*& other, GeometryKind kind)
{
    // Otherwise the pair is swapped without checking the other element's kind; circleOf or lineOf
    // then rejects a wrong pair.
    if (ofKind && geometryKind(ofKind->type()) == kind)
        return;
    std::swap(ofKind, other);
}

} // namespace

QList<QPointF> intersectCircles(const Measurement* first, const Measurement* second)
{
    Algos::Circle a, b;
    if (!circleOf(first, &a) || !circleOf(second, &b))
        return {};
    return toList(Algos::intersectCircles(a, b));
}

QList<QPointF> intersectVerticalLineWithCircle(const Measurement* a, const Measurement* b)
{
    order(a, b, GeometryKind::Circle);
    Algos::Circle circle;
    Algos::Line vertical;
    if (!circleOf(a, &circle) || !lineOf(b, &vertical))
        return {};
    // Only b, the vertical line's x position, is passed on.
    return toList(Algos::intersectVerticalLineWithCircle(vertical.b, circle));
}

QList<QPointF> intersectLineWithCircle(const Measurement* a, const Measurement* b)
{
    order(a, b, GeometryKind::Circle);
    Algos::Circle circle;
    Algos::Line line;
    if (!circleOf(a, &circle) || !lineOf(b, &line))
        return {};
    return toList(Algos::intersectLineWithCircle(line, circle));
}

QList<QPointF> intersectVerticalLineWithLine(const Measurement* a, const Measurement* b)
{
    order(a, b, GeometryKind::VerticalLine);
    Algos::Line vertical, line;
    if (!lineOf(a, &vertical) || !lineOf(b, &line))
        return {};
    return toList(Algos::intersectVerticalLineWithLine(vertical.b, line));
}

QList<QPointF> intersectLines(const Measurement* first, const Measurement* second)
{
    Algos::Line a, b;
    if (!lineOf(first, &a) || !lineOf(second, &b))
        return {};
    return toList(Algos::intersectLines(a, b));
}
