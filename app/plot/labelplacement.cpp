#include "labelplacement.h"

#include "labelboard.h"
#include "plotwidget.h"
#include "qcpitemarc.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QLineF>
#include <QTransform>

#include <functional>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr double kPi = 3.14159265358979323846;

double halfPenWidth(const QPen& pen)
{
    return std::max(1.0, pen.widthF()) / 2.0;
}

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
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
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double polygonToSegment(const QPolygonF& polygon, QPointF a, QPointF b)
{
    if (polygon.containsPoint(a, Qt::OddEvenFill) || polygon.containsPoint(b, Qt::OddEvenFill))
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF e1 = polygon.at(i);
        const QPointF e2 = polygon.at((i + 1) % polygon.size());
        if (segmentsCross(a, b, e1, e2))
            return 0.0;
        best = std::min({best, distanceToSegment(a, e1, e2), distanceToSegment(b, e1, e2),
                         distanceToSegment(e1, a, b), distanceToSegment(e2, a, b)});
    }
    return best;
}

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
    const QPointF back = (from - tip) / line.length();
    const QPointF across(-back.y(), back.x());
    const QPointF base = tip + back * ending.length();
    const QPointF wing1 = base + across * (ending.width() / 2.0);
    const QPointF wing2 = base - across * (ending.width() / 2.0);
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
    const double start = startAngle / 16.0 * kPi / 180.0;
    const double span = std::clamp(spanAngle / 16.0, -360.0, 360.0) * kPi / 180.0;
    const int n = std::max(8, int(std::ceil(std::abs(span) / (kPi / 36.0))));
    auto at = [&](int i) {
        const double a = start + span * i / n;
        return QPointF(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a));
    };
    QPointF prev = at(0);
    for (int i = 1; i <= n; ++i) {
        const QPointF next = at(i);
        out->append({prev, next, halfWidth});
        prev = next;
    }
}

bool finitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The part of the straight line through a and b inside `rect`, as a stroke; none when it misses.
void appendStraightLine(QVector<StrokeShape>* out, QPointF a, QPointF b, const QRectF& rect, double halfWidth)
{
    const QPointF d = b - a;
    if (!finitePoint(a) || !finitePoint(b) || d.isNull() || !rect.isValid())
        return;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    auto slab = [&](double p, double dp, double r0, double r1) {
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
    out->append({a + d * lo, a + d * hi, halfWidth});
}

} // namespace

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
        appendHead(&out, line->head(), a, b, half);
        appendHead(&out, line->tail(), b, a, half);
    } else if (auto* arc = qobject_cast<QCPItemArc*>(item)) {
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
    const QString key =
        font.key() + QChar(0x1f) + QString::number(int(label->textAlignment())) + QChar(0x1f) + label->text();
    auto it = measured.constFind(key);
    if (it == measured.constEnd()) {
        if (measured.size() > 2000)
            measured.clear();
        const QFontMetrics metrics(font);
        it = measured.insert(
            key, metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip | label->textAlignment(), label->text()));
    }
    const QMargins pad = label->padding();
    box = it->adjusted(-pad.left(), -pad.top(), pad.right(), pad.bottom());
    rotation = label->rotation();
}

QPolygonF TextBoxShape::corners(QCPItemText* label)
{
    if (!label)
        return QPolygonF();
    return TextBoxShape(label).cornersAt(label->position->pixelPosition(), label->positionAlignment());
}

QPolygonF TextBoxShape::cornersAt(QPointF pixel, Qt::Alignment alignment) const
{
    // As the library lays a text item out: the box moved by the alignment, rounded to whole
    // pixels, then turned about the position.
    QPointF topLeft(0, 0);
    if (alignment.testFlag(Qt::AlignHCenter))
        topLeft.rx() -= box.width() / 2.0;
    else if (alignment.testFlag(Qt::AlignRight))
        topLeft.rx() -= box.width();
    if (alignment.testFlag(Qt::AlignVCenter))
        topLeft.ry() -= box.height() / 2.0;
    else if (alignment.testFlag(Qt::AlignBottom))
        topLeft.ry() -= box.height();
    QRectF moved = box;
    moved.moveTopLeft(topLeft.toPoint());
    QTransform transform;
    transform.translate(pixel.x(), pixel.y());
    if (!qFuzzyIsNull(rotation))
        transform.rotate(rotation);
    const QPolygonF corners = transform.map(QPolygonF(moved));
    return QPolygonF({corners.at(0), corners.at(1), corners.at(2), corners.at(3)});
}

double strokeClearance(const QPolygonF& polygon, const QVector<StrokeShape>& strokes)
{
    double room = std::numeric_limits<double>::infinity();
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

QVector<LabelSpot> cornerSpotsAway(QPointF anchor, QPointF away, double gap)
{
    const int sx = away.x() >= 0 ? 1 : -1;
    const int sy = away.y() > 0 ? 1 : -1; // screen y grows downwards; level: above
    auto spot = [&](int hx, int vy) {
        const Qt::Alignment h = hx > 0 ? Qt::AlignLeft : Qt::AlignRight;
        const Qt::Alignment v = vy > 0 ? Qt::AlignTop : Qt::AlignBottom;
        return LabelSpot{anchor, h | v, QPointF(hx * gap, vy * gap)};
    };
    const bool mostlySideways = std::abs(away.x()) >= std::abs(away.y());
    QVector<LabelSpot> spots{spot(sx, sy)};
    if (mostlySideways)
        spots << spot(sx, -sy) << spot(-sx, sy);
    else
        spots << spot(-sx, sy) << spot(sx, -sy);
    spots << spot(-sx, -sy);
    return spots;
}

QVector<LabelSpot> dimensionLabelSpots(QCPItemText* label, QCPItemLine* dimension, double gap)
{
    if (!label || !dimension)
        return {};
    const QPointF anchor = label->position->coords();
    const Qt::Alignment side = label->positionAlignment();
    const bool above = side.testFlag(Qt::AlignBottom);
    const Qt::Alignment other = (side & ~Qt::AlignVertical_Mask) | (above ? Qt::AlignTop : Qt::AlignBottom);
    // The ends of the dimension line along the text's own x axis (the text turns with the line).
    const double r = label->rotation() * kPi / 180.0;
    const QPointF along(std::cos(r), std::sin(r));
    const QPointF start = dimension->start->pixelPosition();
    const QPointF end = dimension->end->pixelPosition();
    const bool endAhead = QPointF::dotProduct(end - start, along) >= 0;
    const QPointF ahead = endAhead ? dimension->end->coords() : dimension->start->coords();
    const QPointF behind = endAhead ? dimension->start->coords() : dimension->end->coords();
    return {
        {anchor, side, QPointF(0, above ? -gap : gap)},
        {anchor, other, QPointF(0, above ? gap : -gap)},
        {anchor, side, QPointF(0, above ? -3 * gap : 3 * gap)},
        {anchor, other, QPointF(0, above ? 3 * gap : -3 * gap)},
        {ahead, Qt::AlignLeft | Qt::AlignVCenter, QPointF(gap, 0)},
        {behind, Qt::AlignRight | Qt::AlignVCenter, QPointF(-gap, 0)},
        {anchor, side, QPointF()},
    };
}

LabelSpot spotPastStrokes(QCPItemText* label, QPointF centre, QPointF towards,
                          const QList<QCPAbstractItem*>& items, double gap)
{
    LabelSpot spot{towards, Qt::AlignHCenter | Qt::AlignBottom, QPointF()};
    if (!label)
        return spot;
    const QCPAxis* x = label->position->keyAxis();
    const QCPAxis* y = label->position->valueAxis();
    if (!x || !y)
        return spot;
    const QPointF c(x->coordToPixel(centre.x()), y->coordToPixel(centre.y()));
    const QPointF t(x->coordToPixel(towards.x()), y->coordToPixel(towards.y()));
    const double length = std::hypot(t.x() - c.x(), t.y() - c.y());
    if (!(length > 0.0) || !std::isfinite(length))
        return spot;
    const QPointF dir = (t - c) / length;
    double reach = length;
    for (QCPAbstractItem* item : items)
        for (const StrokeShape& s : itemStrokes(item))
            for (const QPointF& p : {s.from, s.to})
                reach = std::max(reach, std::hypot(p.x() - c.x(), p.y() - c.y()) + s.halfWidth);
    const QPointF anchor = c + dir * (reach + gap);
    spot =
        cornerSpotsAway(QPointF(x->pixelToCoord(anchor.x()), y->pixelToCoord(anchor.y())), dir, gap).first();
    return spot;
}

double polygonClearance(const QPolygonF& a, const QPolygonF& b)
{
    if (a.size() < 3 || b.size() < 3)
        return std::numeric_limits<double>::infinity();
    if (b.containsPoint(a.first(), Qt::OddEvenFill) || a.containsPoint(b.first(), Qt::OddEvenFill))
        return -1.0;
    double room = std::numeric_limits<double>::infinity();
    for (int i = 0; i < b.size(); ++i)
        room = std::min(room, polygonToSegment(a, b.at(i), b.at((i + 1) % b.size())));
    return room > 0.0 ? room : -1.0;
}

PlotObstacles plotObstacles(QCustomPlot* plot, QCPItemText* label, const QList<QCPAbstractItem*>& own,
                            const QRectF& region)
{
    LabelBoard* board = LabelBoard::of(plot);
    return board ? board->obstacles(label, own, region) : PlotObstacles();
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

// The move that brings a box inside a rectangle (a box larger than the rectangle: its top left
// corner at the rectangle's).
QPointF shiftInside(const QRectF& box, const QRectF& rect)
{
    auto along = [](double lo, double hi, double rlo, double rhi) {
        if (hi - lo >= rhi - rlo)
            return rlo - lo;
        if (lo < rlo)
            return rlo - lo;
        if (hi > rhi)
            return rhi - hi;
        return 0.0;
    };
    return QPointF(along(box.left(), box.right(), rect.left(), rect.right()),
                   along(box.top(), box.bottom(), rect.top(), rect.bottom()));
}

// A hair inside, so a box drawn at fractional pixels is still counted as inside.
bool boxInside(const QRectF& box, const QRectF& rect)
{
    return rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
}

} // namespace

namespace
{

// A number as a look compares it: every value that is not a number alike, so an item standing
// nowhere looks the same at every replot.
void pushLook(QVector<double>* out, double v)
{
    out->append(std::isfinite(v) ? v : 1.5e308);
}

QPointF turned(QPointF v, double degrees)
{
    const double r = degrees * kPi / 180.0;
    return QPointF(v.x() * std::cos(r) - v.y() * std::sin(r), v.x() * std::sin(r) + v.y() * std::cos(r));
}

// The point of a convex polygon nearest to p (p itself when inside).
QPointF nearestOnPolygon(const QPolygonF& polygon, QPointF p)
{
    if (polygon.containsPoint(p, Qt::OddEvenFill))
        return p;
    QPointF best = polygon.value(0);
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon.at(i);
        const QPointF b = polygon.at((i + 1) % polygon.size());
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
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

// The obstacles with their boxes, so a place is compared only with those near it.
struct NearObstacles {
    explicit NearObstacles(const PlotObstacles& o) : all(o)
    {
        for (const StrokeShape& s : all.strokes)
            strokeBoxes.append(QRectF(s.from, s.to)
                                   .normalized()
                                   .adjusted(-s.halfWidth, -s.halfWidth, s.halfWidth, s.halfWidth));
        for (const QPolygonF& t : all.texts)
            textBoxes.append(t.boundingRect());
    }
    // The room of the text from the obstacles, no more than `cap`; with `enough`, the search ends
    // as soon as the room is below it.
    double room(const QPolygonF& text, const QRectF& box, double cap,
                double enough = -std::numeric_limits<double>::infinity()) const
    {
        const QRectF near = box.adjusted(-cap, -cap, cap, cap);
        double r = cap;
        for (int i = 0; i < all.texts.size() && r >= enough; ++i)
            if (textBoxes.at(i).intersects(near))
                r = std::min(r, polygonClearance(text, all.texts.at(i)));
        for (int i = 0; i < all.strokes.size() && r >= enough; ++i) {
            if (!strokeBoxes.at(i).intersects(near))
                continue;
            const StrokeShape& s = all.strokes.at(i);
            r = std::min(r, polygonToSegment(text, s.from, s.to) - s.halfWidth);
        }
        return r;
    }
    // Whether a leader from a to b (a hairline) runs through another text or closer to it than
    // `gap`.
    bool crossesText(QPointF a, QPointF b, double gap) const
    {
        const QRectF box = QRectF(a, b).normalized().adjusted(-gap - 1, -gap - 1, gap + 1, gap + 1);
        for (int i = 0; i < all.texts.size(); ++i)
            if (textBoxes.at(i).intersects(box) && polygonToSegment(all.texts.at(i), a, b) - 0.5 < gap)
                return true;
        return false;
    }
    const PlotObstacles& all;
    QVector<QRectF> strokeBoxes;
    QVector<QRectF> textBoxes;
};

// The cells of a grid over `area` that a long stroke passes within `r` of, marked: walked a cell
// at a time along its longer extent.
void markLong(QVector<int>* marked, int columns, int rows, const QRectF& area, const StrokeShape& st,
              double r)
{
    const QPointF d = st.to - st.from;
    const double cell = LabelPlacer::kFreeCell;
    const bool alongX = std::abs(d.x()) >= std::abs(d.y());
    const double from = alongX ? std::max(std::min(st.from.x(), st.to.x()), area.left())
                               : std::max(std::min(st.from.y(), st.to.y()), area.top());
    const double to = alongX ? std::min(std::max(st.from.x(), st.to.x()), area.right())
                             : std::min(std::max(st.from.y(), st.to.y()), area.bottom());
    for (double v = from; v <= to + cell; v += cell / 2) {
        const double t =
            alongX ? (std::min(v, to) - st.from.x()) / d.x() : (std::min(v, to) - st.from.y()) / d.y();
        const QPointF p = st.from + d * std::clamp(t, 0.0, 1.0);
        const int c0 = std::clamp(int((p.x() - r - area.left()) / cell), 0, columns - 1);
        const int c1 = std::clamp(int((p.x() + r - area.left()) / cell), 0, columns - 1);
        const int r0 = std::clamp(int((p.y() - r - area.top()) / cell), 0, rows - 1);
        const int r1 = std::clamp(int((p.y() + r - area.top()) / cell), 0, rows - 1);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                (*marked)[(y + 1) * (columns + 1) + x + 1] = 1;
    }
}

// The room looked at around a place beyond the gap: farther obstacles all count as this far.
constexpr double kRoomCap = 8.0;

} // namespace

LabelPlacer::LabelPlacer(QCPItemText* label, QList<QCPAbstractItem*> items) : label(label)
{
    for (QCPAbstractItem* item : items)
        lines.append(item);
    if (label && label->parentPlot()) {
        board = LabelBoard::of(label->parentPlot());
        board->add(this);
    }
}

LabelPlacer::~LabelPlacer()
{
    if (board)
        board->remove(this);
    if (leader && leader->parentPlot())
        leader->parentPlot()->removeItem(leader.data());
}

QCPItemLine* LabelPlacer::leaderLine() const
{
    return leader && leader->visible() ? leader.data() : nullptr;
}

QList<QCPAbstractItem*> LabelPlacer::ownItems() const
{
    QList<QCPAbstractItem*> items;
    for (const QPointer<QCPAbstractItem>& item : lines)
        if (item)
            items.append(item.data());
    if (leader)
        items.append(leader.data());
    return items;
}

QVector<double> LabelPlacer::ownLook() const
{
    QVector<double> out;
    if (!label || !label->parentPlot())
        return out;
    out << double(qHash(label->text())) << double(qHash(label->font().toString())) << label->rotation()
        << (optional || label->visible() ? 1.0 : 0.0) << (label->selected() ? 1.0 : 0.0);
    for (const QCPAxis* axis : {label->position->keyAxis(), label->position->valueAxis()})
        if (axis)
            out << axis->range().lower << axis->range().upper << (axis->rangeReversed() ? 1.0 : 0.0);
    if (const QCPAxisRect* rect = label->clipAxisRect())
        out << rect->left() << rect->top() << rect->width() << rect->height();
    const QVector<LabelSpot> now = spotSource ? spotSource() : spots;
    for (const LabelSpot& spot : now) {
        pushLook(&out, spot.anchor.x());
        pushLook(&out, spot.anchor.y());
        out << double(spot.alignment) << spot.shift.x() << spot.shift.y();
    }
    out << (hasElement ? 1.0 : 0.0);
    if (hasElement) {
        pushLook(&out, element.x());
        pushLook(&out, element.y());
    }
    for (const QPointer<QCPAbstractItem>& item : lines)
        if (item)
            for (const StrokeShape& s : itemStrokes(item.data()))
                for (double v : {s.from.x(), s.from.y(), s.to.x(), s.to.y()})
                    pushLook(&out, v);
    return out;
}

bool LabelPlacer::standsAsPlaced() const
{
    if (!label || chosen < 0)
        return true;
    const QPointF at = label->position->coords();
    const QPointF was = appliedCoords;
    auto same = [](double a, double b) { return a == b || (!std::isfinite(a) && !std::isfinite(b)); };
    return same(at.x(), was.x()) && same(at.y(), was.y()) && label->positionAlignment() == appliedAlignment;
}

void LabelPlacer::placeOrRestore()
{
    if (!label)
        return;
    if (chosen < 0 || ownLook() != placedLook) {
        place();
        return;
    }
    if (!standsAsPlaced())
        apply(chosenSpotAsApplied, chosenScreenShift);
    showLeader(chosenWithLeader, leaderEnd);
}

void LabelPlacer::setSpots(const QVector<LabelSpot>& newSpots)
{
    spotSource = nullptr;
    spots = newSpots;
    placeOrRestore();
}

void LabelPlacer::setSpotSource(std::function<QVector<LabelSpot>()> source)
{
    spotSource = std::move(source);
    spots.clear();
    placeOrRestore();
}

void LabelPlacer::setElement(QPointF point)
{
    hasElement = true;
    element = point;
}

void LabelPlacer::setOptional(bool on)
{
    optional = on;
}

void LabelPlacer::setGroup(const void* key)
{
    group = key;
}

bool LabelPlacer::elementPixel(QPointF* pixel) const
{
    if (!hasElement || !label || !label->visible() || !label->position->keyAxis() ||
        !label->position->valueAxis())
        return false;
    *pixel = QPointF(label->position->keyAxis()->coordToPixel(element.x()),
                     label->position->valueAxis()->coordToPixel(element.y()));
    return finitePoint(*pixel);
}

void LabelPlacer::apply(const LabelSpot& spot, QPointF screenShift)
{
    label->setPositionAlignment(spot.alignment);
    label->position->setCoords(spot.anchor);
    const QCPAxisRect* rect = label->position->axisRect();
    if (rect && rect->width() > 0 && rect->height() > 0 && !(spot.shift.isNull() && screenShift.isNull())) {
        const QPointF pixel =
            label->position->pixelPosition() + turned(spot.shift, label->rotation()) + screenShift;
        if (finitePoint(pixel))
            label->position->setPixelPosition(pixel);
    }
    appliedCoords = label->position->coords();
    appliedAlignment = label->positionAlignment();
}

void LabelPlacer::showLeader(bool on, QPointF to)
{
    if (!label)
        return;
    const bool shown = on && label->visible() && (!label->layer() || label->layer()->visible());
    if (!shown) {
        if (leader && leader->visible())
            leader->setVisible(false);
        return;
    }
    QCustomPlot* plot = label->parentPlot();
    if (!leader) {
        leader = new QCPItemLine(plot);
        leader->setSelectable(false);
        if (label->layer())
            leader->setLayer(label->layer());
        leader->setClipToAxisRect(label->clipToAxisRect());
        leader->setClipAxisRect(label->clipAxisRect());
        for (QCPItemPosition* position : {leader->start, leader->end})
            position->setAxes(label->position->keyAxis(), label->position->valueAxis());
    }
    leader->setPen(QPen(label->color(), 1));
    leader->start->setCoords(element);
    leader->end->setPixelPosition(to);
    leader->setVisible(true);
}

// One search for a place: the plot's transform at this scale, the rectangle the text stays in,
// the label's own strokes and its element on screen.
struct LabelPlacer::Search {
    const QCPAxis* xAxis = nullptr;
    const QCPAxis* yAxis = nullptr;
    double rotation = 0.0;
    QRectF rect;   // the rectangle the text is clipped to; none before a layout
    QRectF bounds; // where the text must stay: inside it, clear of its edges
    QVector<StrokeShape> ownStrokes;
    bool withElement = false;
    QPointF elementPixel;
    QVector<QPointF> otherElements; // other measurements' elements near the places looked at (pixels)
    QRectF foundIn;                 // the region the obstacles were looked up in
    PlotObstacles found;
    // A place more than kNearPixels from the element needs a leader line to it, a given spot
    // (past a short line's end, say) as well: the label reads as its element's only next to it.
    bool needsLeader(double fromElement) const { return withElement && fromElement > kNearPixels; }
    // Whether text standing `fromElement` from its own element stands nearer another one.
    bool nearerAnother(const QPolygonF& corners, double fromElement) const
    {
        for (QPointF e : otherElements) {
            const QPointF q = nearestOnPolygon(corners, e);
            if (std::hypot(q.x() - e.x(), q.y() - e.y()) + 0.5 < fromElement)
                return true;
        }
        return false;
    }
    QPointF pixelOf(QPointF c) const
    {
        return QPointF(xAxis->coordToPixel(c.x()), yAxis->coordToPixel(c.y()));
    }
    QPointF coordOf(QPointF p) const
    {
        return QPointF(xAxis->pixelToCoord(p.x()), yAxis->pixelToCoord(p.y()));
    }
    bool bounded() const { return bounds.isValid(); }
};

// One candidate place, as it stands or moved back inside the rectangle.
struct LabelPlacer::Trial {
    int candidate;
    QPointF screenShift;
    QPolygonF corners;
    QRectF box;
    bool inside;
    double fromElement; // pixels between the text and the element
};

void LabelPlacer::place()
{
    if (!label)
        return;
    if (spotSource)
        spots = spotSource();
    if (!spots.isEmpty() && label->text().trimmed().isEmpty()) {
        // A blank text shows nothing: it stands at its first spot, takes no room and has no
        // leader.
        chosenSpotAsApplied = spots.first();
        chosenScreenShift = QPointF();
        apply(chosenSpotAsApplied);
        chosen = 0;
        chosenMovedInside = false;
        chosenOverlaps = false;
        chosenWithLeader = false;
        showLeader(false);
        placedLook = ownLook();
        return;
    }
    if (spots.isEmpty()) {
        // Nothing to show it at: an optional label goes, with its leader.
        if (optional && label->visible())
            label->setVisible(false);
        showLeader(false);
        return;
    }
    if (board && board->isHeld()) {
        // A drag under way: the label stands at its first place (an optional one not at all)
        // and is placed for good at the round that ends the hold.
        if (optional && label->visible())
            label->setVisible(false);
        apply(spots.first());
        showLeader(false);
        chosen = -1;
        return;
    }
    ++placementCount;
    if (!thorough)
        progress = Progress();
    // The owner's font, unless it is the one this placer shrank it to.
    if (!shrunk || label->font() != appliedFont)
        ownerFont = label->font();
    if (shrunk) {
        label->setFont(ownerFont);
        setShrunk(false);
    }
    // No free place at the owner's size: a large text (a picture's designations) is tried again
    // smaller, step by step down to the smallest readable size, and stands at the first size
    // that has a free place (places tighter than the gap are looked at only at the last size);
    // free at none, it keeps the owner's size.
    const double from = ownerFont.pointSizeF();
    const bool shrinks = thorough && from > kShrinkAbovePoints;
    int attempt = 0;
    if (searchPlace(thorough && !shrinks, attempt++) || !shrinks || progress.interrupted)
        return;
    double size = from;
    while (size > kSmallestPoints) {
        size = std::max(kSmallestPoints, std::round(size * kShrinkStep));
        QFont smaller = ownerFont;
        smaller.setPointSizeF(size);
        label->setFont(smaller);
        appliedFont = smaller;
        setShrunk(true);
        if (searchPlace(size <= kSmallestPoints, attempt++) || progress.interrupted)
            return;
    }
    // Free at no size: the owner's size, at the place with the most room.
    label->setFont(ownerFont);
    setShrunk(false);
    searchPlace(true, attempt);
}

LabelPlacer::Placed LabelPlacer::placed() const
{
    return {chosen,
            chosenSpotAsApplied,
            chosenScreenShift,
            chosenMovedInside,
            chosenOverlaps,
            chosenWithLeader,
            leaderEnd,
            placedLook,
            reach,
            label ? label->font() : QFont(),
            shrunk,
            label && label->visible()};
}

void LabelPlacer::restore(const Placed& p)
{
    if (!label)
        return;
    chosen = p.chosen;
    chosenSpotAsApplied = p.spot;
    chosenScreenShift = p.screenShift;
    chosenMovedInside = p.movedInside;
    chosenOverlaps = p.overlaps;
    chosenWithLeader = p.withLeader;
    leaderEnd = p.leaderEnd;
    reach = p.reach;
    if (label->font() != p.font)
        label->setFont(p.font);
    setShrunk(p.shrunk);
    if (shrunk)
        appliedFont = p.font;
    if (optional && label->visible() != p.visible)
        label->setVisible(p.visible);
    if (chosen >= 0)
        apply(chosenSpotAsApplied, chosenScreenShift);
    showLeader(chosenWithLeader, leaderEnd);
    placedLook = p.look;
}

void LabelPlacer::setShrunk(bool on)
{
    shrunk = on;
    if (label)
        label->setProperty(kOwnerFontProperty, on ? QVariant(ownerFont) : QVariant());
}

QFont labelOwnerFont(const QCPItemText* label)
{
    if (!label)
        return QFont();
    const QVariant owner = label->property(LabelPlacer::kOwnerFontProperty);
    return owner.isValid() ? owner.value<QFont>() : label->font();
}

void LabelPlacer::placeThoroughly()
{
    forgetThoroughProgress();
    thorough = true;
    place();
    thorough = false;
}

bool LabelPlacer::placeThoroughly(const QDeadlineTimer& deadline, bool* stepped)
{
    if (!progress.active) {
        progress = Progress();
        progress.active = true;
        progress.before = {placed()};
    }
    progress.interrupted = false;
    progress.deadline = &deadline;
    progress.stepped = stepped;
    thorough = true;
    place();
    thorough = false;
    progress.deadline = nullptr;
    progress.stepped = nullptr;
    if (progress.interrupted) {
        // It stands as before until its search is done.
        restore(progress.before.constFirst());
        return false;
    }
    progress = Progress();
    return true;
}

void LabelPlacer::forgetThoroughProgress()
{
    progress = Progress();
}

bool LabelPlacer::outOfTime() const
{
    return progress.deadline && progress.stepped && *progress.stepped && progress.deadline->hasExpired();
}

bool LabelPlacer::stepRuns(int attempt, int step)
{
    if (!progress.active || !progress.deadline)
        return true;
    if (progress.interrupted)
        return false;
    if (attempt < progress.attempt || (attempt == progress.attempt && step < progress.step))
        return false; // an earlier slice found no place in it
    if (outOfTime()) {
        progress.attempt = attempt;
        progress.step = step;
        progress.interrupted = true;
        return false;
    }
    progress.currentAttempt = attempt;
    progress.currentStep = step;
    return true;
}

bool LabelPlacer::searchPlace(bool tight, int attempt)
{
    Search search;
    search.xAxis = label->position->keyAxis();
    search.yAxis = label->position->valueAxis();
    if (!search.xAxis || !search.yAxis) {
        apply(spots.first());
        return true;
    }
    prepareSearch(&search);
    const QVector<LabelSpot> candidates = candidateSpots(search);
    QVector<Trial> asTheyStand;
    QVector<Trial> movedIn;
    collectTrials(search, candidates, &asTheyStand, &movedIn);
    if (asTheyStand.isEmpty()) {
        apply(spots.first());
        return true;
    }
    if (keepOutOfView(search, candidates, asTheyStand))
        return true;
    const QVector<Trial> trials = orderedTrials(search, asTheyStand, movedIn);
    reach = QRectF();
    // The steps, each done whole in a slice of time (see placeThoroughly) unless its time runs
    // out among its places.
    auto step = [&](int index, const std::function<bool()>& run) {
        if (!stepRuns(attempt, index))
            return false;
        const bool taken = run();
        if (progress.stepped && !progress.interrupted)
            *progress.stepped = true;
        return taken && !progress.interrupted;
    };
    if (step(0, [&] { return chooseAmong(&search, candidates, trials, false, kLabelGap); }))
        return true;
    // Nothing free near the element: free places farther off, joined to it by a leader, come
    // before a place over something (looked for only now, so the usual search stays small; an
    // optional label is hidden instead).
    const bool looksFar = search.withElement && !optional;
    QVector<LabelSpot> far;
    QVector<Trial> farTrials;
    if (looksFar) {
        far = candidates + farSpots(search);
        QVector<Trial> farStand;
        QVector<Trial> farMovedIn;
        collectTrials(search, far.mid(candidates.size()), &farStand, &farMovedIn);
        for (QVector<Trial>* list : {&farStand, &farMovedIn})
            for (Trial& t : *list)
                t.candidate += candidates.size();
        farTrials = orderedTrials(search, farStand, farMovedIn);
        if (step(1, [&] { return chooseAmong(&search, far, farTrials, false, kLabelGap); }))
            return true;
    }
    // Looking thoroughly (see placeThoroughly): the free places anywhere in the plot, nearest
    // first.
    if (looksFar && thorough && step(2, [&] {
            const QVector<LabelSpot> anywhere = far + freeSpots(&search);
            QVector<Trial> freeStand;
            QVector<Trial> freeMovedIn;
            collectTrials(search, anywhere.mid(far.size()), &freeStand, &freeMovedIn);
            for (Trial& t : freeStand)
                t.candidate += far.size();
            return chooseAmong(&search, anywhere, orderedTrials(search, freeStand, {}), false, kLabelGap);
        }))
        return true;
    // Then places closer to their neighbours than the gap, but clear of them, the same way.
    if (thorough && tight && !optional) {
        if (step(3, [&] { return chooseAmong(&search, candidates, trials, false, kTightGap); }))
            return true;
        if (looksFar && step(4, [&] { return chooseAmong(&search, far, farTrials, false, kTightGap); }))
            return true;
    }
    if (progress.interrupted)
        return false;
    // The last resort is no step of its own: it looks at the places of the first again.
    chooseAmong(&search, candidates, trials, true, kLabelGap);
    return false;
}

QVector<LabelSpot> LabelPlacer::freeSpots(Search* search) const
{
    // The plot as a grid of cells, those that a stroke or a text (with the gap around it) touches
    // marked, summed so that whether a box holds a marked cell costs four look-ups; every box of
    // the text's size that holds none is a free place. The nearest to the element come first,
    // a few cells apart, so their leaders leave it in many directions.
    QVector<LabelSpot> out;
    if (!search->bounded() || !search->withElement)
        return out;
    const QRectF area = search->bounds;
    const int columns = int(std::ceil(area.width() / kFreeCell));
    const int rows = int(std::ceil(area.height() / kFreeCell));
    if (columns < 2 || rows < 2)
        return out;
    const TextBoxShape shape(label);
    const QRectF text = shape.cornersAt(QPointF(), Qt::AlignHCenter | Qt::AlignVCenter).boundingRect();
    const int wide = int(std::ceil((text.width() + 2 * kLabelGap) / kFreeCell)) + 1;
    const int high = int(std::ceil((text.height() + 2 * kLabelGap) / kFreeCell)) + 1;
    if (wide >= columns || high >= rows)
        return out;

    QVector<int> marked((columns + 1) * (rows + 1), 0);
    auto mark = [&](QRectF box) {
        box = box.intersected(area);
        if (box.isEmpty())
            return;
        const int c0 = std::clamp(int((box.left() - area.left()) / kFreeCell), 0, columns - 1);
        const int c1 = std::clamp(int((box.right() - area.left()) / kFreeCell), 0, columns - 1);
        const int r0 = std::clamp(int((box.top() - area.top()) / kFreeCell), 0, rows - 1);
        const int r1 = std::clamp(int((box.bottom() - area.top()) / kFreeCell), 0, rows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                marked[(r + 1) * (columns + 1) + c + 1] = 1;
    };
    const QRectF all = area.adjusted(-kRoomCap, -kRoomCap, kRoomCap, kRoomCap);
    if (!search->foundIn.isValid() || !search->foundIn.contains(all)) {
        search->found = board ? board->obstacles(label, ownItems(), all)
                              : plotObstacles(label->parentPlot(), label, ownItems(), all);
        if (board)
            search->otherElements = board->otherElements(this, all);
        search->foundIn = all;
    }
    const PlotObstacles& found = search->found;
    auto markStroke = [&](const StrokeShape& st) {
        const double r = st.halfWidth + kLabelGap;
        const double length = std::hypot(st.to.x() - st.from.x(), st.to.y() - st.from.y());
        const int steps = std::max(1, int(std::ceil(length / (kFreeCell / 2))));
        if (steps > 4 * (columns + rows))
            return markLong(&marked, columns, rows, area, st, r);
        for (int i = 0; i <= steps; ++i) {
            const QPointF p = st.from + (st.to - st.from) * (double(i) / steps);
            mark(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
        }
    };
    for (const StrokeShape& st : found.strokes)
        markStroke(st);
    for (const StrokeShape& st : search->ownStrokes)
        markStroke(st);
    for (const QPolygonF& t : found.texts)
        mark(t.boundingRect().adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap));
    // Summed: the count of marked cells above and left of each corner.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            marked[r * (columns + 1) + c] += marked[(r - 1) * (columns + 1) + c] +
                                             marked[r * (columns + 1) + c - 1] -
                                             marked[(r - 1) * (columns + 1) + c - 1];
    auto sum = [&](int r0, int c0, int r1, int c1) { // cells r0..r1-1, c0..c1-1
        return marked[r1 * (columns + 1) + c1] - marked[r0 * (columns + 1) + c1] -
               marked[r1 * (columns + 1) + c0] + marked[r0 * (columns + 1) + c0];
    };
    struct Free {
        double distance;
        QPointF centre;
    };
    QVector<Free> free;
    for (int r = 0; r + high <= rows; ++r)
        for (int c = 0; c + wide <= columns; ++c)
            if (sum(r, c, r + high, c + wide) == 0) {
                const QPointF centre(area.left() + (c + wide / 2.0) * kFreeCell,
                                     area.top() + (r + high / 2.0) * kFreeCell);
                const QRectF box(centre - QPointF(text.width() / 2, text.height() / 2), text.size());
                const QPointF q(std::clamp(search->elementPixel.x(), box.left(), box.right()),
                                std::clamp(search->elementPixel.y(), box.top(), box.bottom()));
                free.append(
                    {std::hypot(q.x() - search->elementPixel.x(), q.y() - search->elementPixel.y()), centre});
            }
    std::sort(free.begin(), free.end(), [](const Free& a, const Free& b) { return a.distance < b.distance; });
    // The nearest, a few cells apart, and the nearest in each direction from the element (a
    // leader may find its way out only one way).
    QVector<QPointF> taken;
    QVector<bool> sectorTaken(kFreeSectors, false);
    for (const Free& f : qAsConst(free)) {
        const QPointF d = f.centre - search->elementPixel;
        const int sector =
            std::clamp(int((std::atan2(d.y(), d.x()) + kPi) / (2 * kPi) * kFreeSectors), 0, kFreeSectors - 1);
        const bool firstInSector = !sectorTaken.at(sector);
        if (!firstInSector &&
            (taken.size() >= kMostFreeSpots || std::any_of(taken.cbegin(), taken.cend(), [&](QPointF p) {
                 return std::abs(p.x() - f.centre.x()) < 3 * kFreeCell &&
                        std::abs(p.y() - f.centre.y()) < 3 * kFreeCell;
             })))
            continue;
        sectorTaken[sector] = true;
        taken.append(f.centre);
        const QPointF anchor = search->coordOf(f.centre);
        if (finitePoint(anchor))
            out.append({anchor, Qt::AlignHCenter | Qt::AlignVCenter, QPointF()});
    }
    return out;
}

QVector<LabelSpot> LabelPlacer::farSpots(const Search& search) const
{
    QVector<LabelSpot> out;
    for (double reach : {1.5, 2.0, 2.5, 3.0, 4.0, 5.0})
        out += ringSpots(search, reach * kLeaderReach, 24);
    return out;
}

QVector<LabelSpot> LabelPlacer::ringSpots(const Search& search, double radius, int count) const
{
    // Places evenly around the element, the text on the side away from it.
    QVector<LabelSpot> out;
    for (int j = 0; j < count; ++j) {
        const double a = j * 2.0 * kPi / count;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF local = turned(dir, -search.rotation); // in the text's own frame
        const Qt::Alignment h = local.x() > 0.38    ? Qt::AlignLeft
                                : local.x() < -0.38 ? Qt::AlignRight
                                                    : Qt::AlignHCenter;
        const Qt::Alignment v = local.y() > 0.38    ? Qt::AlignTop
                                : local.y() < -0.38 ? Qt::AlignBottom
                                                    : Qt::AlignVCenter;
        const QPointF anchor = search.coordOf(search.elementPixel + dir * radius);
        if (finitePoint(anchor))
            out.append({anchor, h | v, QPointF()});
    }
    return out;
}

void LabelPlacer::prepareSearch(Search* search) const
{
    for (const QPointer<QCPAbstractItem>& item : qAsConst(lines))
        if (item)
            search->ownStrokes += itemStrokes(item.data());
    search->rotation = label->rotation();
    // Inside the rectangle, kAxisGap clear of each edge an axis is drawn along.
    if (QCPAxisRect* rect = label->clipAxisRect())
        if (rect->width() > 4 * kLabelGap && rect->height() > 4 * kLabelGap) {
            search->rect = QRectF(rect->rect());
            auto gapAt = [rect](QCPAxis::AxisType type) {
                for (const QCPAxis* axis : rect->axes(type))
                    if (axis->visible())
                        return kAxisGap;
                return 0.0;
            };
            search->bounds = search->rect.adjusted(gapAt(QCPAxis::atLeft), gapAt(QCPAxis::atTop),
                                                   -gapAt(QCPAxis::atRight), -gapAt(QCPAxis::atBottom));
        }
    search->elementPixel = hasElement ? search->pixelOf(element) : QPointF();
    search->withElement = hasElement && finitePoint(search->elementPixel);
}

QVector<LabelSpot> LabelPlacer::candidateSpots(const Search& search) const
{
    // The given spots, then each moved off by one to three text heights along its own y, then
    // (with an element) places around the element, the text on the side away from it.
    QVector<LabelSpot> candidates = spots;
    const double height = std::max(1.0, QFontMetricsF(label->font()).height() * 0.8);
    for (int k = 1; k <= 3; ++k)
        for (const LabelSpot& spot : qAsConst(spots))
            for (int sign : {-1, 1})
                candidates.append({spot.anchor, spot.alignment, spot.shift + QPointF(0, sign * k * height)});
    if (!search.withElement)
        return candidates;
    for (double radius : {8.0, 14.0, 20.0, 28.0, 38.0, 50.0, kLeaderReach})
        candidates += ringSpots(search, radius, 12);
    return candidates;
}

void LabelPlacer::collectTrials(const Search& search, const QVector<LabelSpot>& candidates,
                                QVector<Trial>* asTheyStand, QVector<Trial>* movedIn) const
{
    // Every candidate as it stands, and moved back inside the rectangle where it leaves it.
    const TextBoxShape shape(label);
    auto distanceFromElement = [&](const QPolygonF& corners) {
        if (!search.withElement)
            return 0.0;
        const QPointF q = nearestOnPolygon(corners, search.elementPixel);
        return std::hypot(q.x() - search.elementPixel.x(), q.y() - search.elementPixel.y());
    };
    for (int i = 0; i < candidates.size(); ++i) {
        const LabelSpot& spot = candidates.at(i);
        const QPointF at = search.pixelOf(spot.anchor) + turned(spot.shift, search.rotation);
        if (!finitePoint(at))
            continue;
        const QPolygonF corners = shape.cornersAt(at, spot.alignment);
        const QRectF box = corners.boundingRect();
        const bool inside = !search.bounded() || boxInside(box, search.bounds);
        asTheyStand->append({i, QPointF(), corners, box, inside, distanceFromElement(corners)});
        if (inside)
            continue;
        const QPointF shift = shiftInside(box, search.bounds);
        if (finitePoint(shift)) {
            const QPolygonF movedCorners = corners.translated(shift);
            movedIn->append(
                {i, shift, movedCorners, box.translated(shift), true, distanceFromElement(movedCorners)});
        }
    }
}

bool LabelPlacer::keepOutOfView(const Search& search, const QVector<LabelSpot>& candidates,
                                const QVector<Trial>& asTheyStand)
{
    // A measurement out of view: its label stays out of view too (off the rectangle whole), where
    // a spot allows; a label half over the plot's edge would show cut.
    if (!search.bounded())
        return false;
    for (const LabelSpot& spot : qAsConst(spots))
        if (search.rect.contains(search.pixelOf(spot.anchor)))
            return false;
    for (const StrokeShape& s : search.ownStrokes)
        if (QRectF(s.from, s.to).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(search.rect))
            return false;
    for (const Trial& t : asTheyStand) {
        if (!t.box.intersects(search.rect)) {
            reach = t.box;
            take(search, candidates, t, false, false);
            return true;
        }
    }
    return false;
}

QVector<LabelPlacer::Trial> LabelPlacer::orderedTrials(const Search& search,
                                                       const QVector<Trial>& asTheyStand,
                                                       const QVector<Trial>& movedIn) const
{
    // The spots inside first, in their order, then those moved in. With an element, the places
    // near it keep that order and come before those farther off, nearest first, out to the
    // leader's reach.
    QVector<Trial> trials;
    for (const Trial& t : asTheyStand)
        if (t.inside)
            trials.append(t);
    trials += movedIn;
    if (search.withElement) {
        auto near = [](const Trial& t) { return t.fromElement <= kNearPixels; };
        std::stable_partition(trials.begin(), trials.end(), near);
        const auto firstFar = std::find_if_not(trials.begin(), trials.end(), near);
        std::stable_sort(firstFar, trials.end(),
                         [](const Trial& a, const Trial& b) { return a.fromElement < b.fromElement; });
    }
    if (trials.isEmpty())
        trials = asTheyStand;
    return trials;
}

bool LabelPlacer::chooseAmong(Search* search, const QVector<LabelSpot>& candidates,
                              const QVector<Trial>& trials, bool lastResort, double gap)
{
    if (trials.isEmpty())
        return false;
    QRectF region;
    for (const Trial& t : trials)
        region = region.united(t.box);
    region.adjust(-kRoomCap, -kRoomCap, kRoomCap, kRoomCap);
    reach = reach.united(region);
    // The obstacles of a region are looked up once a search (its steps look at the same trials
    // again with a smaller gap, or within the whole plot's).
    if (!search->foundIn.isValid() || !search->foundIn.contains(region)) {
        const QList<QCPAbstractItem*> own = ownItems();
        search->found = board ? board->obstacles(label, own, region)
                              : plotObstacles(label->parentPlot(), label, own, region);
        if (board && search->withElement)
            search->otherElements = board->otherElements(this, region);
        search->foundIn = region;
    }
    const NearObstacles others(search->found);

    auto needsLeader = [&](const Trial& t) { return search->needsLeader(t.fromElement); };
    // Its leader would run through another label.
    auto misleads = [&](const Trial& t) {
        return needsLeader(t) && others.crossesText(search->elementPixel,
                                                    nearestOnPolygon(t.corners, search->elementPixel), gap);
    };

    // The first clear place; the room is looked at in full only when none is clear.
    QVector<double> ownRooms(trials.size());
    int clearButNearer = -1;
    for (int i = 0; i < trials.size(); ++i) {
        if (!lastResort && i % 8 == 7 && outOfTime()) {
            // Out of time among the places of a step: the step is done anew in the next slice.
            progress.attempt = progress.currentAttempt;
            progress.step = progress.currentStep;
            progress.interrupted = true;
            return false;
        }
        const Trial& t = trials.at(i);
        ownRooms[i] = strokeClearance(t.corners, search->ownStrokes);
        if (ownRooms.at(i) < gap || others.room(t.corners, t.box, kRoomCap, gap) < gap || misleads(t))
            continue;
        // Nearer another label's element than its own: taken only when no clear place around its
        // own element is free of that, and then joined to its own by a leader.
        if (search->withElement && search->nearerAnother(t.corners, t.fromElement)) {
            if (clearButNearer < 0)
                clearButNearer = i;
            continue;
        }
        take(*search, candidates, t, false, needsLeader(t));
        return true;
    }
    if (clearButNearer >= 0) {
        take(*search, candidates, trials.at(clearButNearer), false, true);
        return true;
    }
    if (!lastResort)
        return false;
    int bestClearOwn = -1;
    double bestClearOwnRoom = -std::numeric_limits<double>::infinity();
    int bestOwn = 0;
    for (int i = 0; i < trials.size(); ++i) {
        const Trial& t = trials.at(i);
        if (ownRooms.at(i) > ownRooms.at(bestOwn))
            bestOwn = i;
        if (ownRooms.at(i) < kLabelGap)
            continue;
        double otherRoom = others.room(t.corners, t.box, kRoomCap);
        if (misleads(t))
            otherRoom = std::min(otherRoom, 0.0);
        if (otherRoom > bestClearOwnRoom) {
            bestClearOwnRoom = otherRoom;
            bestClearOwn = i;
        }
    }
    const Trial& taken = trials.at(bestClearOwn >= 0 ? bestClearOwn : bestOwn);
    take(*search, candidates, taken, true, needsLeader(taken));
    return true;
}

void LabelPlacer::take(const Search& search, const QVector<LabelSpot>& candidates, const Trial& t,
                       bool overlaps, bool withLeader)
{
    chosenSpotAsApplied = candidates.at(t.candidate);
    chosenScreenShift = t.screenShift;
    apply(chosenSpotAsApplied, chosenScreenShift);
    chosen = t.candidate;
    chosenMovedInside = !t.screenShift.isNull();
    chosenOverlaps = overlaps;
    chosenWithLeader = withLeader;
    // An optional label with no clear place is not shown (it looks again when things move).
    if (optional && label->visible() == overlaps)
        label->setVisible(!overlaps);
    if (withLeader) {
        // From the element to a hair short of the text.
        const QPointF q = nearestOnPolygon(t.corners, search.elementPixel);
        const QPointF d = q - search.elementPixel;
        const double length = std::hypot(d.x(), d.y());
        leaderEnd = length > kLabelGap ? q - d / length * kLabelGap : q;
    }
    showLeader(withLeader, leaderEnd);
    placedLook = ownLook();
}
