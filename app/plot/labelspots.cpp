/*
 * Works out the places a label may take, each a LabelSpot: an anchor in plot coordinates, a text
 * alignment and a pixel shift. cornerSpotsAway orders the four diagonal corners by a pixel
 * direction. spotPastStrokes measures the strokes in pixels, hands its far anchor to
 * cornerSpotsAway and keeps the first corner. dimensionLabelSpots lists seven fixed choices around
 * a dimension line.
 */
#include "labelspots.h"

#include "labelgeometry.h"

#include <cmath>

using namespace labelgeometry;

QVector<LabelSpot> cornerSpotsAway(QPointF anchor, QPointF away, double gap)
{
    // A zero x counts as rightwards and a zero y as upwards, so a level direction puts the first
    // spot above. With away (3, -1), sx is 1 and sy is -1, so the text goes up and to the right
    // first.
    const int sx = away.x() >= 0 ? 1 : -1;
    const int sy = away.y() > 0 ? 1 : -1; // screen y grows downwards; level: above
    auto spot = [&](int hx, int vy) {
        const Qt::Alignment h = hx > 0 ? Qt::AlignLeft : Qt::AlignRight;
        const Qt::Alignment v = vy > 0 ? Qt::AlignTop : Qt::AlignBottom;
        return LabelSpot{anchor, h | v, QPointF(hx * gap, vy * gap)};
    };
    const bool mostlySideways = std::abs(away.x()) >= std::abs(away.y());
    QVector<LabelSpot> spots{spot(sx, sy)};
    // The second spot keeps the side the direction leans to most. Mostly sideways, only the
    // vertical side flips, so (3, -1) gives down-right next. Mostly vertical, only the horizontal
    // side flips.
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
    // Pixel positions decide which end lies ahead along the text's direction. The ends are then
    // taken in plot coordinates for the anchors.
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
    // A zero, NaN or infinite distance gives no direction, so the plain spot at `towards` is
    // returned.
    if (!(length > 0.0) || !std::isfinite(length))
        return spot;
    const QPointF dir = (t - c) / length;
    double reach = length;
    // The reach is the farthest stroke end plus its half width, and never less than the distance
    // to `towards`. With c (0, 0), t (30, 40), one end at (60, 80) with half width 2 and gap 4,
    // reach is 102 and the anchor is (63.6, 84.8) pixels.
    for (QCPAbstractItem* item : items)
        for (const StrokeShape& s : itemStrokes(item))
            for (const QPointF& p : {s.from, s.to})
                reach = std::max(reach, std::hypot(p.x() - c.x(), p.y() - c.y()) + s.halfWidth);
    const QPointF anchor = c + dir * (reach + gap);
    spot =
        cornerSpotsAway(QPointF(x->pixelToCoord(anchor.x()), y->pixelToCoord(anchor.y())), dir, gap).first();
    return spot;
}
