#pragma once

#include <QPointF>
#include <QString>
#include <QVector2D>

// Geometry and texts of the angle measurements, free of plot items.
namespace AngleGeometry
{

// Intersection of y = s1·x + c1 and y = s2·x + c2: x = (c2 − c1) / (s1 − s2), y = x·s1 + c1.
// Parallel lines give infinite or NaN coordinates; the caller checks them.
QPointF lineIntersection(double s1, double c1, double s2, double c2);

// True when two fitted slopes are equal up to rounding (relative difference within 1e-9):
// such lines meet, if at all, absurdly far away, so they count as parallel.
bool parallelSlopes(double s1, double s2);

// What the angle measurement draws for a vertex, two directions and the cursor (all in plot
// coordinates): each direction is turned towards the cursor's half-plane, so the angle whose
// sector faces the cursor is measured.
struct AngleShape {
    double angle = 0.0;     // degrees, 0 … 180
    float radius = 0.0f;    // arc radius: distance from the vertex to the cursor
    QPointF arcTopLeft;     // (V.x − r, V.y − r)
    QPointF arcBottomRight; // (V.x + r, V.y + r)
    int startAngle16 = 0;   // arc start, sixteenths of a degree, from the first direction
    int spanAngle16 = 0;    // arc span, sixteenths of a degree, towards the second direction
    QPointF firstLegFrom, firstLegTo;
    QPointF secondLegFrom, secondLegTo;
};

// The shape for vertex V, directions d1 and d2 (unit vectors) and cursor Q. The legs run from
// V − 0.2·r·d to V + 1.1·r·d. A cursor on the vertex turns no direction.
AngleShape angleShape(QPointF vertex, QVector2D d1, QVector2D d2, QPointF cursor);

// The point of the drawn arc nearest to the cursor's direction from the vertex (plot
// coordinates): where the cursor stands when it lies in the arc's sector, else the arc's nearer
// end. The angle's label belongs there: a leader from it reaches the arc, not an empty spot.
QPointF arcPointNear(QPointF vertex, const AngleShape& shape, QPointF cursor);

// Unit direction (10, 10·slope) of a line of that slope, in single precision.
QVector2D slopeDirection(double slope);

// The angle as shown: decimal degrees with four decimals and "°" when inDegrees, else degrees,
// minutes and seconds rounded to the nearest second ("10° 12' 0''"). A NaN or infinite angle
// gives "неизвестно".
QString angleText(double degrees, bool inDegrees);

// Nominal angle: the value truncated to a whole number unless one of 45, 90, 135, 180 (in this
// order) is nearer than the best distance so far, which starts at 45 and is kept truncated to a
// whole number; so 10 gives 45, 157.5 and 157.7 give 135, 0 gives 0.
double nominalAngle(double value);

} // namespace AngleGeometry
