/*
 * Pixel-space geometry for placing labels. It turns plot items and outline drawings into stroke
 * segments with half widths, and works out where a text item's corners fall as the plotting
 * library lays them out. It then measures the room between convex polygons, segments and strokes.
 * Every clearance measure rests on polygonToSegment. clearOf makes the same tests as
 * obstacleClearance, but first skips obstacles whose bounding boxes are already far enough away.
 * TextBoxShape keeps measured text sizes in one static hash that every instance shares.
 */
#include "labelgeometry.h"

#include "outlineshapes.h"
#include "qcpitemarc.h"

#include <QFontMetrics>
#include <QHash>
#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace labelgeometry
{

bool finitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

QPointF turned(QPointF v, double degrees)
{
    // Degrees to radians, then the standard rotation. With y growing downward, (1, 0) turned by 90
    // gives (0, 1), which points down the screen.
    const double r = degrees * kPi / 180.0;
    return QPointF(v.x() * std::cos(r) - v.y() * std::sin(r), v.x() * std::sin(r) + v.y() * std::cos(r));
}

// The point of a convex polygon nearest to p (p itself when inside).
QPointF nearestOnPolygon(const QPolygonF& polygon, QPointF p)
{
    // A point inside has distance 0 and is its own nearest point; for an empty polygon the loop
    // does not run and value(0) yields a default point.
    if (polygon.containsPoint(p, Qt::OddEvenFill))
        return p;
    QPointF best = polygon.value(0);
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon.at(i);
        const QPointF b = polygon.at((i + 1) % polygon.size());
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // The projection of p onto the edge, clamped to the segment; a zero-length edge falls back
        // to its start.
        const double t = len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF q = a + ab * t;
        const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

namespace
{

double halfPenWidth(const QPen& pen)
{
    // A pen width of 0 still draws about a pixel, so the half width is never below 0.5.
    return std::max(1.0, pen.widthF()) / 2.0;
}

double cross(QPointF a, QPointF b)
{
    // The z part of the 3D cross product; its sign tells which side of a the point b lies.
    return a.x() * b.y() - a.y() * b.x();
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // For a zero-length segment, the distance to its single point.
    double t = len2 > 0.0 ? QPointF::dotProduct(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + ab * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

bool segmentsCross(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    // Strict signs count only proper crossings; touching or collinear segments come out as not
    // crossing, but their endpoint distances of 0 still reach polygonToSegment's minimum.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

} // namespace

double polygonToSegment(const QPolygonF& polygon, QPointF a, QPointF b)
{
    // An endpoint inside means overlap, and that also covers a segment lying wholly inside, which
    // no edge test catches.
    if (polygon.containsPoint(a, Qt::OddEvenFill) || polygon.containsPoint(b, Qt::OddEvenFill))
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF e1 = polygon.at(i);
        const QPointF e2 = polygon.at((i + 1) % polygon.size());
        if (segmentsCross(a, b, e1, e2))
            return 0.0;
        // For segments that don't cross, the distance between them is the least of these four
        // endpoint-to-segment distances. An empty polygon leaves this at infinity.
        best = std::min({best, distanceToSegment(a, e1, e2), distanceToSegment(b, e1, e2),
                         distanceToSegment(e1, a, b), distanceToSegment(e2, a, b)});
    }
    return best;
}

namespace
{

// The head of a line ending at `tip`, coming from `from`: the triangle of the tip and the two
// wing ends, as its three sides (a spike head is filled, a line head is its two wings).
void appendHead(QVector<StrokeShape>* out, const QCPLineEnding& ending, QPointF from, QPointF tip,
                double penHalf)
{
    if (ending.style() == QCPLineEnding::esNone)
        return;
    const QLineF line(from, tip);
    if (line.length() <= 0.0)
        return;
    // The unit vector from the tip back along the line, and its perpendicular.
    const QPointF back = (from - tip) / line.length();
    const QPointF across(-back.y(), back.x());
    // Example: tip (0,0) and from (10,0), with length 8 and width 6. Back is (1,0) and across is
    // (0,1), so the base is (8,0) and the wings are (8,3) and (8,-3).
    const QPointF base = tip + back * ending.length();
    const QPointF wing1 = base + across * (ending.width() / 2.0);
    const QPointF wing2 = base - across * (ending.width() / 2.0);
    // All three sides are added for every style other than none.
    out->append({tip, wing1, penHalf});
    out->append({tip, wing2, penHalf});
    out->append({wing1, wing2, penHalf});
}

// The outline of the ellipse in `box` from startAngle over spanAngle (sixteenths, counter-clockwise
// on screen from three o'clock), as strokes.
void appendArc(QVector<StrokeShape>* out, const QRectF& box, int startAngle, int spanAngle, double halfWidth)
{
    const QPointF c = box.center();
    const double rx = box.width() / 2.0;
    const double ry = box.height() / 2.0;
    if (!std::isfinite(rx) || !std::isfinite(ry))
        return;
    // Angles come in sixteenths of a degree; the span is clamped to one full turn each way.
    const double start = startAngle / 16.0 * kPi / 180.0;
    const double span = std::clamp(spanAngle / 16.0, -360.0, 360.0) * kPi / 180.0;
    // One segment per 5 degrees, with at least 8, so a full ellipse (5760 sixteenths) gives 72
    // segments.
    const int n = std::max(8, int(std::ceil(std::abs(span) / (kPi / 36.0))));
    auto at = [&](int i) {
        const double a = start + span * i / n;
        // Subtracting the sine flips to screen y, which grows downward, so positive angles run
        // counter-clockwise as seen.
        return QPointF(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a));
    };
    QPointF prev = at(0);
    for (int i = 1; i <= n; ++i) {
        const QPointF next = at(i);
        out->append({prev, next, halfWidth});
        prev = next;
    }
}

// The part of the straight line through a and b inside `rect`, as a stroke; none when it misses.
void appendStraightLine(QVector<StrokeShape>* out, QPointF a, QPointF b, const QRectF& rect, double halfWidth)
{
    const QPointF d = b - a;
    if (!finitePoint(a) || !finitePoint(b) || d.isNull() || !rect.isValid())
        return;
    // Slab clipping: each axis narrows the range of line parameters t that lie inside the
    // rectangle, starting from the whole infinite line.
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    auto slab = [&](double p, double dp, double r0, double r1) {
        // A line parallel to a slab is either wholly inside it, leaving the range alone, or misses
        // the rectangle.
        if (std::abs(dp) < 1e-12)
            return p >= r0 && p <= r1;
        const double t0 = (r0 - p) / dp;
        const double t1 = (r1 - p) / dp;
        lo = std::max(lo, std::min(t0, t1));
        hi = std::min(hi, std::max(t0, t1));
        return lo <= hi;
    };
    if (!slab(a.x(), d.x(), rect.left(), rect.right()) || !slab(a.y(), d.y(), rect.top(), rect.bottom()))
        return;
    // The clipped ends, at parameters lo and hi.
    out->append({a + d * lo, a + d * hi, halfWidth});
}

} // namespace

} // namespace labelgeometry

using namespace labelgeometry;

QVector<StrokeShape> itemStrokes(QCPAbstractItem* item)
{
    QVector<StrokeShape> out;
    if (!item || !item->visible())
        return out;
    if (auto* straight = qobject_cast<QCPItemStraightLine*>(item)) {
        // Drawn across its axis rectangle (or the whole plot when not clipped to one).
        QRectF rect;
        if (straight->clipToAxisRect() && straight->clipAxisRect())
            rect = QRectF(straight->clipAxisRect()->rect());
        else if (straight->parentPlot())
            rect = QRectF(straight->parentPlot()->viewport());
        const double half = halfPenWidth(straight->pen());
        appendStraightLine(&out, straight->point1->pixelPosition(), straight->point2->pixelPosition(),
                           rect.adjusted(-half, -half, half, half), half);
    } else if (auto* line = qobject_cast<QCPItemLine*>(item)) {
        const QPointF a = line->start->pixelPosition();
        const QPointF b = line->end->pixelPosition();
        if (!finitePoint(a) || !finitePoint(b))
            return out;
        const double half = halfPenWidth(line->pen());
        out.append({a, b, half});
        // The head sits at the end point, coming from the start; the tail sits at the start,
        // coming from the end.
        appendHead(&out, line->head(), a, b, half);
        appendHead(&out, line->tail(), b, a, half);
    } else if (auto* arc = qobject_cast<QCPItemArc*>(item)) {
        // Normalized so that corners given in either order yield a positive-size box.
        appendArc(&out, QRectF(arc->topLeft->pixelPosition(), arc->bottomRight->pixelPosition()).normalized(),
                  arc->startAngle, arc->spanAngle, halfPenWidth(arc->pen()));
    } else if (auto* ellipse = qobject_cast<QCPItemEllipse*>(item)) {
        appendArc(
            &out,
            QRectF(ellipse->topLeft->pixelPosition(), ellipse->bottomRight->pixelPosition()).normalized(), 0,
            360 * 16, halfPenWidth(ellipse->pen()));
    }
    return out;
}

QPolygonF textItemCorners(QCPItemText* label)
{
    if (!label)
        return QPolygonF();
    return QPolygonF({label->topLeft->pixelPosition(), label->topRight->pixelPosition(),
                      label->bottomRight->pixelPosition(), label->bottomLeft->pixelPosition()});
}

TextBoxShape::TextBoxShape(QCPItemText* label)
{
    if (!label)
        return;
    // Measuring a text is the costly part: the sizes of the texts measured last are kept.
    static QHash<QString, QRectF> measured;
    const QFont& font = label->selected() ? label->selectedFont() : label->font();
    // The font key, the alignment and the text are joined with a separator character, so different
    // fields can't run together into equal keys.
    const QString key =
        font.key() + QChar(0x1f) + QString::number(int(label->textAlignment())) + QChar(0x1f) + label->text();
    auto it = measured.constFind(key);
    if (it == measured.constEnd()) {
        // The whole cache is dropped once it passes 2000 entries, not just its oldest entries.
        if (measured.size() > 2000)
            measured.clear();
        const QFontMetrics metrics(font);
        // A zero rectangle with TextDontClip gives the full laid-out size of the text, line breaks
        // and alignment included.
        it = measured.insert(
            key, metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip | label->textAlignment(), label->text()));
    }
    const QMargins pad = label->padding();
    // Padding grows the box outward on each side.
    box = it->adjusted(-pad.left(), -pad.top(), pad.right(), pad.bottom());
    rotation = label->rotation();
}

QPolygonF TextBoxShape::corners(QCPItemText* label)
{
    if (!label)
        return QPolygonF();
    // Measures and lays out the item at its own position and alignment.
    return TextBoxShape(label).cornersAt(label->position->pixelPosition(), label->positionAlignment());
}

QPolygonF TextBoxShape::cornersAt(QPointF pixel, Qt::Alignment alignment) const
{
    // As the library lays a text item out: the box moved by the alignment, rounded to whole
    // pixels, then turned about the position.
    QPointF topLeft(0, 0);
    // Centring shifts the box left by half its width and right alignment by all of it; left
    // alignment leaves it. For a 40 by 12 box centred both ways, the top left is (-20, -6).
    if (alignment.testFlag(Qt::AlignHCenter))
        topLeft.rx() -= box.width() / 2.0;
    else if (alignment.testFlag(Qt::AlignRight))
        topLeft.rx() -= box.width();
    if (alignment.testFlag(Qt::AlignVCenter))
        topLeft.ry() -= box.height() / 2.0;
    else if (alignment.testFlag(Qt::AlignBottom))
        topLeft.ry() -= box.height();
    QRectF moved = box;
    // Rounded to whole pixels before the turn, as the library does.
    moved.moveTopLeft(topLeft.toPoint());
    QTransform transform;
    transform.translate(pixel.x(), pixel.y());
    if (!qFuzzyIsNull(rotation))
        transform.rotate(rotation);
    // A polygon made from a rectangle is closed with a fifth point that repeats the first; only
    // the four corners are kept.
    const QPolygonF corners = transform.map(QPolygonF(moved));
    return QPolygonF({corners.at(0), corners.at(1), corners.at(2), corners.at(3)});
}

double strokeClearance(const QPolygonF& polygon, const QVector<StrokeShape>& strokes)
{
    double room = std::numeric_limits<double>::infinity();
    // A polygon with fewer than three points has no area and so never blocks.
    if (polygon.size() < 3)
        return room;
    for (const StrokeShape& s : strokes)
        room = std::min(room, polygonToSegment(polygon, s.from, s.to) - s.halfWidth);
    return room;
}

double labelClearance(QCPItemText* label, const QList<QCPAbstractItem*>& items)
{
    QVector<StrokeShape> strokes;
    for (QCPAbstractItem* item : items)
        strokes += itemStrokes(item);
    return strokeClearance(textItemCorners(label), strokes);
}

double polygonClearance(const QPolygonF& a, const QPolygonF& b)
{
    if (a.size() < 3 || b.size() < 3)
        return std::numeric_limits<double>::infinity();
    // Testing one vertex of each catches one polygon lying wholly inside the other, where no edge
    // comes near.
    if (b.containsPoint(a.first(), Qt::OddEvenFill) || a.containsPoint(b.first(), Qt::OddEvenFill))
        return -1.0;
    double room = std::numeric_limits<double>::infinity();
    for (int i = 0; i < b.size(); ++i)
        room = std::min(room, polygonToSegment(a, b.at(i), b.at((i + 1) % b.size())));
    // Touching or crossing edges give 0, which is reported as overlap (-1) as well.
    return room > 0.0 ? room : -1.0;
}

double obstacleClearance(const QPolygonF& text, const PlotObstacles& obstacles)
{
    double room = strokeClearance(text, obstacles.strokes);
    for (const QPolygonF& other : obstacles.texts)
        room = std::min(room, polygonClearance(text, other));
    return room;
}

namespace
{

// The distance between two boxes given by their corners (0 where they meet); a lower bound of
// the distance between any shapes they hold.
double boxGap(double l1, double t1, double r1, double b1, double l2, double t2, double r2, double b2)
{
    // The gap along each axis is zero where the ranges overlap: x ranges [0,10] and [13,20] with
    // overlapping y ranges give 3.
    const double dx = std::max({0.0, l2 - r1, l1 - r2});
    const double dy = std::max({0.0, t2 - b1, t1 - b2});
    return std::hypot(dx, dy);
}

} // namespace

bool clearOf(const QPolygonF& text, const PlotObstacles& obstacles, double room)
{
    const QRectF box = text.boundingRect();
    const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    // A text with fewer than three points is not tested against strokes, which matches
    // strokeClearance calling it infinitely far.
    if (text.size() >= 3)
        for (const StrokeShape& s : obstacles.strokes) {
            // Boxes further apart than the room asked hold shapes further apart still (a NaN end
            // is measured).
            if (boxGap(l, t, r, b, std::min(s.from.x(), s.to.x()), std::min(s.from.y(), s.to.y()),
                       std::max(s.from.x(), s.to.x()), std::max(s.from.y(), s.to.y())) -
                    s.halfWidth >
                room)
                continue;
            // Returns at the first stroke that comes too near, without measuring the rest.
            if (polygonToSegment(text, s.from, s.to) - s.halfWidth < room)
                return false;
        }
    for (const QPolygonF& other : obstacles.texts) {
        // A polygon with fewer than three points skips the box test; polygonClearance calls it
        // infinitely far anyway.
        if (other.size() >= 3) {
            const QRectF o = other.boundingRect();
            if (boxGap(l, t, r, b, o.left(), o.top(), o.right(), o.bottom()) > room)
                continue;
        }
        if (polygonClearance(text, other) < room)
            return false;
    }
    return true;
}

QVector<StrokeShape> outlineStrokes(const OutlineShapes* outlines, const QRectF& region)
{
    QVector<StrokeShape> out;
    const QCPAxis* x = outlines ? outlines->keyAxis() : nullptr;
    const QCPAxis* y = outlines ? outlines->valueAxis() : nullptr;
    // Checking `x` and `y` first guarantees `outlines` is not null before it is used.
    if (!x || !y || !region.isValid() || !outlines->visible() || outlines->pen().style() == Qt::NoPen ||
        (outlines->layer() && !outlines->layer()->visible()))
        return out;
    const double half = std::max(1.0, outlines->pen().widthF()) / 2.0;
    const QRectF near = region.adjusted(-half, -half, half, half);
    // The region in plot coordinates: a drawing of many thousand shapes is looked through
    // without mapping each one to the screen.
    const QRectF inPlot = QRectF(QPointF(x->pixelToCoord(near.left()), y->pixelToCoord(near.top())),
                                 QPointF(x->pixelToCoord(near.right()), y->pixelToCoord(near.bottom())))
                              .normalized();
    if (!finitePoint(inPlot.topLeft()) || !finitePoint(inPlot.bottomRight()))
        return out;
    auto pixel = [&](QPointF p) { return QPointF(x->coordToPixel(p.x()), y->coordToPixel(p.y())); };
    for (const OutlineShape& shape : outlines->shapes()) {
        const QRectF box = QRectF(shape.a, shape.b).normalized();
        // For an arc, a and b are the corners of its ellipse's box, so the whole ellipse box is
        // tested here.
        if (box.right() < inPlot.left() || box.left() > inPlot.right() || box.bottom() < inPlot.top() ||
            box.top() > inPlot.bottom())
            continue;
        const QPointF a = pixel(shape.a);
        const QPointF b = pixel(shape.b);
        if (!finitePoint(a) || !finitePoint(b))
            continue;
        if (shape.kind == OutlineShape::Segment) {
            // A segment is kept whole, even where it runs far beyond the region.
            out.append({a, b, half});
            continue;
        }
        QVector<StrokeShape> arc;
        appendArc(&arc, QRectF(a, b).normalized(), shape.startAngle, shape.spanAngle, half);
        // Each piece of an arc is kept only when its box, grown by the half width, meets the
        // region.
        for (const StrokeShape& st : qAsConst(arc))
            if (QRectF(st.from, st.to).normalized().adjusted(-half, -half, half, half).intersects(region))
                out.append(st);
    }
    return out;
}
