#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

// The geometry of value labels on screen (pixels): the strokes an item draws, the corners a text
// has, and how much room lies between them. What the label placing measures with (see
// labelplacement.h).

// A stroke on screen: a segment with half its drawn width (pixels).
struct StrokeShape {
    QPointF from;
    QPointF to;
    double halfWidth = 0.5;
};

// The strokes of a visible line item (its line, and each arrow head as a stroke as wide as the
// head back from its end), straight line item (the part inside its axis rectangle), arc item or
// ellipse item (as polylines); none for a hidden item, another kind, or a position that is not a
// number.
QVector<StrokeShape> itemStrokes(QCPAbstractItem* item);

// The strokes of a drawing's outlines (segments, and arcs as polylines) that come near `region`
// (pixels); none for outlines not shown.
class OutlineShapes;
QVector<StrokeShape> outlineStrokes(const OutlineShapes* outlines, const QRectF& region);

// Where a text item's four corners would stand with its position at `pixel` (screen) and the
// position alignment `alignment`, as the library lays the text out (see textItemCorners); the
// text, font, padding and rotation are the item's. Computed without moving the item.
class TextBoxShape
{
public:
    explicit TextBoxShape(QCPItemText* label);
    QPolygonF cornersAt(QPointF pixel, Qt::Alignment alignment) const;
    // The item's corners where it stands (textItemCorners, with the text measured once).
    static QPolygonF corners(QCPItemText* label);

private:
    QRectF box; // the text with its padding, its top left corner at (0, 0)
    double rotation = 0.0;
};

// The four corners of a text item on screen, as the library lays it out (padding, alignment
// and rotation included): top left, top right, bottom right, bottom left.
QPolygonF textItemCorners(QCPItemText* label);

// The room between a convex polygon and the strokes: the smallest distance between the polygon
// and a stroke's segment less the stroke's half width; negative where they overlap, infinite
// without strokes.
double strokeClearance(const QPolygonF& polygon, const QVector<StrokeShape>& strokes);

// The text item's room from the strokes of the items (strokeClearance of its corners).
double labelClearance(QCPItemText* label, const QList<QCPAbstractItem*>& items);

// The room between two convex polygons: negative (-1) where one overlaps or holds the other.
double polygonClearance(const QPolygonF& a, const QPolygonF& b);

// What else a label must keep clear of on its plot: the strokes of the visible line, straight
// line, arc and ellipse items, the corners of the visible text items with text (the label and
// the `own` items excepted; nothing at a position that is not a number), and the pieces of the
// visible curves and graphs within `region` (pixels): their segments, and points drawn within a
// pixel or two of each other as one round piece holding them (found through a `CurveIndex` kept
// per curve, so the cost follows the region, not the length of the curves).
struct PlotObstacles {
    QVector<StrokeShape> strokes;
    QVector<QPolygonF> texts;
};

// The room of a text polygon from the obstacles.
double obstacleClearance(const QPolygonF& text, const PlotObstacles& obstacles);
// Whether the text polygon has at least `room` from the obstacles (obstacleClearance >= room),
// measured only where the bounding boxes come that near: the test of many trial places among
// the thousands of pieces of a long curve.
bool clearOf(const QPolygonF& text, const PlotObstacles& obstacles, double room);

// The small pieces of that geometry the placing shares.
namespace labelgeometry
{
constexpr double kPi = 3.14159265358979323846;
bool finitePoint(QPointF p);
// A vector turned by `degrees` (clockwise on screen).
QPointF turned(QPointF v, double degrees);
// The point of a convex polygon nearest to p (p itself when inside).
QPointF nearestOnPolygon(const QPolygonF& polygon, QPointF p);
// The distance between a convex polygon and the segment a-b: 0 where they meet.
double polygonToSegment(const QPolygonF& polygon, QPointF a, QPointF b);
} // namespace labelgeometry
