#include "labelplacement.h"

#include "plotwidget.h"
#include "qcpitemarc.h"

#include <QFontMetricsF>
#include <QLineF>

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

} // namespace

QVector<StrokeShape> itemStrokes(QCPAbstractItem* item)
{
    QVector<StrokeShape> out;
    if (!item || !item->visible())
        return out;
    if (auto* line = qobject_cast<QCPItemLine*>(item)) {
        const QPointF a = line->start->pixelPosition();
        const QPointF b = line->end->pixelPosition();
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

namespace
{

// The pieces of a curve's line with a point or a crossing in the region (pixels), as strokes.
template <class Container, class KeyValue>
void appendCurvePieces(QVector<StrokeShape>* out, const QCPAbstractPlottable* plottable,
                       const Container& data, KeyValue keyValue, const QRectF& region)
{
    const QCPAxis* keyAxis = plottable->keyAxis();
    const QCPAxis* valueAxis = plottable->valueAxis();
    if (!keyAxis || !valueAxis || data.isEmpty())
        return;
    // The region in plot coordinates, so most points are passed over without a conversion.
    const bool vertical = keyAxis->orientation() == Qt::Vertical;
    const QPointF c1 =
        vertical ? QPointF(keyAxis->pixelToCoord(region.top()), valueAxis->pixelToCoord(region.left()))
                 : QPointF(keyAxis->pixelToCoord(region.left()), valueAxis->pixelToCoord(region.top()));
    const QPointF c2 =
        vertical ? QPointF(keyAxis->pixelToCoord(region.bottom()), valueAxis->pixelToCoord(region.right()))
                 : QPointF(keyAxis->pixelToCoord(region.right()), valueAxis->pixelToCoord(region.bottom()));
    const double kLo = std::min(c1.x(), c2.x()), kHi = std::max(c1.x(), c2.x());
    const double vLo = std::min(c1.y(), c2.y()), vHi = std::max(c1.y(), c2.y());
    const double halfWidth = halfPenWidth(plottable->pen());
    auto toPixel = [&](double k, double v) {
        return vertical ? QPointF(valueAxis->coordToPixel(v), keyAxis->coordToPixel(k))
                        : QPointF(keyAxis->coordToPixel(k), valueAxis->coordToPixel(v));
    };
    bool havePrev = false;
    double pk = 0.0, pv = 0.0;
    for (auto it = data.constBegin(); it != data.constEnd() && out->size() < 20000; ++it) {
        const QPointF kv = keyValue(*it);
        const double k = kv.x(), v = kv.y();
        if (!std::isfinite(k) || !std::isfinite(v)) {
            havePrev = false;
            continue;
        }
        if (havePrev && std::max(k, pk) >= kLo && std::min(k, pk) <= kHi && std::max(v, pv) >= vLo &&
            std::min(v, pv) <= vHi)
            out->append({toPixel(pk, pv), toPixel(k, v), halfWidth});
        else if (!havePrev && k >= kLo && k <= kHi && v >= vLo && v <= vHi)
            out->append({toPixel(k, v), toPixel(k, v), halfWidth});
        pk = k;
        pv = v;
        havePrev = true;
    }
}

} // namespace

PlotObstacles plotObstacles(QCustomPlot* plot, QCPItemText* label, const QList<QCPAbstractItem*>& own,
                            const QRectF& region)
{
    PlotObstacles result;
    if (!plot || !region.isValid())
        return result;
    // The selection marker follows the pointer: where it points now is no place to keep clear of.
    const PlotWidget* widget = PlotWidget::of(plot);
    const QCPAbstractItem* marker = widget ? widget->selectionMarker() : nullptr;
    for (int i = 0; i < plot->itemCount(); ++i) {
        QCPAbstractItem* item = plot->item(i);
        if (!item || item == label || item == marker || own.contains(item) || !item->visible() ||
            (item->layer() && !item->layer()->visible()))
            continue;
        if (auto* text = qobject_cast<QCPItemText*>(item)) {
            if (text->text().trimmed().isEmpty())
                continue;
            const QPolygonF corners = textItemCorners(text);
            if (corners.boundingRect().intersects(region))
                result.texts.append(corners);
            continue;
        }
        for (const StrokeShape& s : itemStrokes(item))
            if (QRectF(s.from, s.to)
                    .normalized()
                    .adjusted(-s.halfWidth, -s.halfWidth, s.halfWidth, s.halfWidth)
                    .intersects(region))
                result.strokes.append(s);
    }
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* plottable = plot->plottable(i);
        if (!plottable || !plottable->visible() || (plottable->layer() && !plottable->layer()->visible()) ||
            plottable->pen().style() == Qt::NoPen)
            continue;
        if (auto* curve = qobject_cast<QCPCurve*>(plottable)) {
            if (curve->lineStyle() != QCPCurve::lsNone)
                appendCurvePieces(
                    &result.strokes, curve, *curve->data(),
                    [](const QCPCurveData& d) { return QPointF(d.key, d.value); }, region);
        } else if (auto* graph = qobject_cast<QCPGraph*>(plottable)) {
            if (graph->lineStyle() != QCPGraph::lsNone)
                appendCurvePieces(
                    &result.strokes, graph, *graph->data(),
                    [](const QCPGraphData& d) { return QPointF(d.key, d.value); }, region);
        }
    }
    return result;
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

LabelPlacer::LabelPlacer(QCPItemText* label, QList<QCPAbstractItem*> items) : label(label)
{
    for (QCPAbstractItem* item : items)
        lines.append(item);
    if (label && label->parentPlot())
        layoutConnection =
            QObject::connect(label->parentPlot(), &QCustomPlot::afterLayout, label->parentPlot(), [this] {
                if (look() != placedLook)
                    place();
            });
}

LabelPlacer::~LabelPlacer()
{
    QObject::disconnect(layoutConnection);
}

QVector<double> LabelPlacer::look() const
{
    QVector<double> out;
    if (!label || !label->parentPlot())
        return out;
    QCustomPlot* plot = label->parentPlot();
    for (const QCPAxis* axis : {label->position->keyAxis(), label->position->valueAxis()})
        if (axis)
            out << axis->range().lower << axis->range().upper;
    if (const QCPAxisRect* rect = label->position->axisRect())
        out << rect->left() << rect->top() << rect->width() << rect->height();
    out << plot->itemCount() << plot->plottableCount() << double(qHash(label->text()))
        << label->font().pointSizeF();
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (QCPAbstractPlottable* p = plot->plottable(i))
            out << (p->visible() ? 1.0 : 0.0) << double(p->interface1D() ? p->interface1D()->dataCount() : 0);
    // Where every other item stands and what it says: a later measurement's lines drawn over the
    // label place it again. The selection marker, which follows the pointer, does not count.
    const PlotWidget* widget = PlotWidget::of(plot);
    const QCPAbstractItem* marker = widget ? widget->selectionMarker() : nullptr;
    for (int i = 0; i < plot->itemCount(); ++i) {
        QCPAbstractItem* item = plot->item(i);
        if (!item || item == marker)
            continue;
        out << (item->visible() ? 1.0 : 0.0);
        if (item == label || !item->visible())
            continue;
        for (QCPItemPosition* position : item->positions()) {
            const QPointF pixel = position->pixelPosition();
            out << pixel.x() << pixel.y();
        }
        if (auto* text = qobject_cast<QCPItemText*>(item))
            out << double(qHash(text->text())) << text->positionAlignment() << text->rotation();
    }
    for (const QPointer<QCPAbstractItem>& item : lines)
        if (item)
            for (const StrokeShape& stroke : itemStrokes(item.data()))
                out << stroke.from.x() << stroke.from.y() << stroke.to.x() << stroke.to.y();
    return out;
}

void LabelPlacer::setSpots(const QVector<LabelSpot>& newSpots)
{
    spotSource = nullptr;
    spots = newSpots;
    place();
}

void LabelPlacer::setSpotSource(std::function<QVector<LabelSpot>()> source)
{
    spotSource = std::move(source);
    spots.clear();
    place();
}

void LabelPlacer::apply(const LabelSpot& spot, QPointF screenShift)
{
    label->setPositionAlignment(spot.alignment);
    label->position->setCoords(spot.anchor);
    const QCPAxisRect* rect = label->position->axisRect();
    if (!rect || rect->width() <= 0 || rect->height() <= 0 || (spot.shift.isNull() && screenShift.isNull()))
        return;
    const double r = label->rotation() * kPi / 180.0;
    const QPointF shift(spot.shift.x() * std::cos(r) - spot.shift.y() * std::sin(r),
                        spot.shift.x() * std::sin(r) + spot.shift.y() * std::cos(r));
    const QPointF pixel = label->position->pixelPosition() + shift + screenShift;
    if (std::isfinite(pixel.x()) && std::isfinite(pixel.y()))
        label->position->setPixelPosition(pixel);
}

void LabelPlacer::place()
{
    if (!label)
        return;
    if (spotSource)
        spots = spotSource();
    if (spots.isEmpty())
        return;
    QList<QCPAbstractItem*> items;
    for (const QPointer<QCPAbstractItem>& item : qAsConst(lines))
        if (item)
            items.append(item.data());
    QVector<StrokeShape> ownStrokes;
    for (QCPAbstractItem* item : qAsConst(items))
        ownStrokes += itemStrokes(item);

    // The given spots, then each moved off by one to three text heights along its own y.
    QVector<LabelSpot> candidates = spots;
    const double height = std::max(1.0, QFontMetricsF(label->font()).height() * 0.8);
    for (int k = 1; k <= 3; ++k)
        for (const LabelSpot& spot : qAsConst(spots))
            for (int sign : {-1, 1})
                candidates.append({spot.anchor, spot.alignment, spot.shift + QPointF(0, sign * k * height)});

    // The rectangle the text must stay in (the one it is clipped to); none before a layout.
    QRectF bounds;
    if (const QCPAxisRect* rect = label->clipAxisRect())
        if (rect->width() > 0 && rect->height() > 0)
            bounds = QRectF(rect->rect());
    const bool bounded = bounds.isValid();

    // Every candidate as it stands, and moved back inside the rectangle where it leaves it.
    struct Trial {
        int candidate;
        QPointF screenShift;
        QPolygonF corners;
        bool inside;
    };
    QVector<Trial> asTheyStand;
    QVector<Trial> movedIn;
    QRectF region;
    for (int i = 0; i < candidates.size(); ++i) {
        apply(candidates.at(i));
        const QPolygonF corners = textItemCorners(label);
        const QRectF box = corners.boundingRect();
        region = region.united(box);
        const bool inside = !bounded || boxInside(box, bounds);
        asTheyStand.append({i, QPointF(), corners, inside});
        if (!inside) {
            const QPointF shift = shiftInside(box, bounds);
            if (std::isfinite(shift.x()) && std::isfinite(shift.y())) {
                movedIn.append({i, shift, corners.translated(shift), true});
                region = region.united(box.translated(shift));
            }
        }
    }

    // A measurement out of view: its label stays out of view too (off the rectangle whole), where
    // a spot allows; a label half over the plot's edge would show cut.
    bool inView = !bounded;
    for (const LabelSpot& spot : qAsConst(spots)) {
        if (inView)
            break;
        const QCPAxis* x = label->position->keyAxis();
        const QCPAxis* y = label->position->valueAxis();
        if (x && y)
            inView =
                bounds.contains(QPointF(x->coordToPixel(spot.anchor.x()), y->coordToPixel(spot.anchor.y())));
    }
    for (const StrokeShape& s : qAsConst(ownStrokes)) {
        if (inView)
            break;
        inView = QRectF(s.from, s.to).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(bounds);
    }
    if (!inView) {
        for (const Trial& t : qAsConst(asTheyStand)) {
            if (!t.corners.boundingRect().intersects(bounds)) {
                apply(candidates.at(t.candidate));
                chosen = t.candidate;
                chosenMovedInside = false;
                chosenOverlaps = false;
                placedLook = look();
                return;
            }
        }
    }

    // The spots inside first, in their order, then those moved in.
    QVector<Trial> trials;
    for (const Trial& t : qAsConst(asTheyStand))
        if (t.inside)
            trials.append(t);
    trials += movedIn;
    if (trials.isEmpty())
        trials = asTheyStand;
    const PlotObstacles others = plotObstacles(label->parentPlot(), label, items,
                                               region.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap));

    int chosenIndex = -1;
    int bestClearOwn = -1;
    double bestClearOwnRoom = -std::numeric_limits<double>::infinity();
    int bestOwn = 0;
    double bestOwnRoom = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < trials.size(); ++i) {
        const double ownRoom = strokeClearance(trials.at(i).corners, ownStrokes);
        if (ownRoom > bestOwnRoom) {
            bestOwnRoom = ownRoom;
            bestOwn = i;
        }
        if (ownRoom < kLabelGap)
            continue;
        const double otherRoom = obstacleClearance(trials.at(i).corners, others);
        if (otherRoom >= kLabelGap) {
            chosenIndex = i;
            break;
        }
        if (otherRoom > bestClearOwnRoom) {
            bestClearOwnRoom = otherRoom;
            bestClearOwn = i;
        }
    }
    chosenOverlaps = chosenIndex < 0;
    if (chosenIndex < 0)
        chosenIndex = bestClearOwn >= 0 ? bestClearOwn : bestOwn;
    const Trial& taken = trials.at(chosenIndex);
    apply(candidates.at(taken.candidate), taken.screenShift);
    chosen = taken.candidate;
    chosenMovedInside = !taken.screenShift.isNull();
    placedLook = look();
}
