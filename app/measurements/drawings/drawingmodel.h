#pragma once

#include "drawinggeometry.h"

#include <QPointF>
#include <QString>
#include <QVector>

// An imported drawing: straight segments, full circles, arcs and axis-parallel ellipses, in
// plot coordinates (the display unit). Angles of arcs are in degrees, counter-clockwise from +x.

enum class DrawingKind { Line, Circle, Arc, Ellipse };

struct DrawingEntity {
    DrawingKind kind = DrawingKind::Line;
    // Line: x1, y1, x2, y2. Circle: cx, cy, r, −1, −1. Arc: cx, cy, r, start, end with
    // start ≤ end (an arc across 0° ends above 360). Ellipse: cx, cy, a, b (half-axes along x, y).
    QVector<double> params;

    // The entity's kind as the drawing lists it: "AcDbLine", "AcDbCircle" (also for an arc)
    // or "AcDbEllipse".
    QString kindText() const;
    // Distance from p to the entity; an ellipse has none (1e100). Never negative or NaN: an
    // entity with non-finite values gives 1e100.
    double distanceTo(const QPointF& p) const;
    // The points the cursor snaps to: 12 along a line (its two ends, then ten evenly spread
    // from the lower end; a vertical line spreads them along y), 26 on a circle or an ellipse
    // (top, bottom, right, left, then eleven pairs above and below the centre), 13 on an arc
    // (its two ends, then eleven evenly spread from start to end).
    QVector<QPointF> reperPoints() const;
    // Lower-left and upper-right corner of a box holding the entity (a full circle's box for an
    // arc); false for an ellipse or non-finite values.
    bool bounds(QPointF* lo, QPointF* hi) const;
};

// Factories in the parameter layouts above; an arc's end is raised by 360° while it lies
// below its start.
DrawingEntity makeLine(double x1, double y1, double x2, double y2);
DrawingEntity makeCircle(double cx, double cy, double r);
DrawingEntity makeArc(double cx, double cy, double r, double startDeg, double endDeg);
DrawingEntity makeEllipse(double cx, double cy, double a, double b);

// Value type: every transformation returns or changes the whole set of entities.
class Drawing
{
public:
    QVector<DrawingEntity> entities;

    int size() const { return entities.size(); }
    bool isEmpty() const { return entities.isEmpty(); }

    // Adds (dx, dy) to both ends of a line and to the centre of a circle, arc or ellipse.
    void translate(double dx, double dy);
    // Turns every entity counter-clockwise by `degrees` about `centre`: line ends and centres
    // turn, an arc's angles grow by `degrees` (kept as an arc, its start brought into
    // [0°, 360°)), an ellipse keeps its axes along x and y.
    void rotate(double degrees, const QPointF& centre);
    // Multiplies every coordinate and length by `factor` about the origin; angles stay.
    void scale(double factor);

    // Smallest distance from p to a line, circle or arc; 1e100 when there is none.
    double distanceTo(const QPointF& p) const;
};

// The largest finite-looking distance: no entity, or only ellipses, within reach.
constexpr double noDistance = 1e100;

// DrawingEntity::distanceTo of an entity given by its kind and its `count` values `v`; inline
// for the fits, which call it millions of times (a line here, the rest in otherEntityDistance).
double otherEntityDistance(DrawingKind kind, const double* v, int count, const QPointF& p);
inline double entityDistance(DrawingKind kind, const double* v, int count, const QPointF& p)
{
    if (kind == DrawingKind::Line && count >= 4) {
        const double d = DrawingGeometry::distanceToSegment(p, QPointF(v[0], v[1]), QPointF(v[2], v[3]));
        return std::isfinite(d) ? d : noDistance;
    }
    return otherEntityDistance(kind, v, count, p);
}
