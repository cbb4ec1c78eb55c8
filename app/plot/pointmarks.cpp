/*
 * Keeps many point marks as the data of a single curve, with mark i stored as data point t = i,
 * and a flag byte per slot in mFlags saying whether the slot is used, shown or highlighted.
 * Adding, moving, hiding and highlighting marks change the data container and the flags, and they
 * invalidate the picture cache only when the drawn result changes. Hit tests and painting walk the
 * data container and mFlags side by side, so both must keep the same length and order. Drawing
 * goes through the cache, except for vectorized or uncached painters.
 */
#include "pointmarks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

PointMarks::PointMarks(QCustomPlot* plot) : QCPCurve(plot->xAxis, plot->yAxis)
{
    setLineStyle(lsNone);
    setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    setSelectable(QCP::stNone);
    setLayer(QStringLiteral("overlay"));
    removeFromLegend();
    // A one-pixel dashed magenta pen is the default plus; highlighted marks are green filled
    // circles.
    mMarkPen = QPen(Qt::magenta, 1, Qt::DashLine);
    mHighlightPen = QPen(Qt::green, 0);
    mHighlightBrush = QBrush(Qt::green, Qt::SolidPattern);
}

PointMarks::~PointMarks() = default;

int PointMarks::addMark(const QPointF& pos)
{
    const int i = mFlags.size();
    // The mark has only the Used flag and is not Shown, so nothing drawn changes and the cache
    // stays valid.
    mDataContainer->add(QCPCurveData(i, pos.x(), pos.y()));
    mFlags.append(Used);
    ++mUsed;
    return i;
}

int PointMarks::addMarks(const QVector<QPointF>& positions)
{
    const int first = mFlags.size();
    QVector<QCPCurveData> added;
    added.reserve(positions.size());
    for (int k = 0; k < positions.size(); ++k)
        added.append(QCPCurveData(first + k, positions[k].x(), positions[k].y()));
    // Sorted input, since the new t values continue past every existing one.
    mDataContainer->add(added, true);
    mFlags.resize(first + positions.size());
    std::fill(mFlags.begin() + first, mFlags.end(), quint8(Used | Shown));
    mUsed += positions.size();
    invalidate();
    return first;
}

void PointMarks::removeMark(int i)
{
    if (!has(i, Used))
        return;
    if (mFlags[i] & Shown)
        invalidate();
    mFlags[i] = 0;
    --mUsed;
    // Trailing empty slots are trimmed. For flags [U, U, 0, U], removing 3 leaves [U, U, 0, 0],
    // trims them to 2 slots, and removeAfter(1.5) drops t = 2 and 3. Removing 1 instead only
    // clears its flag, so mark 3 keeps its index.
    int last = mFlags.size();
    while (last > 0 && mFlags[last - 1] == 0)
        --last;
    if (last < mFlags.size()) {
        mFlags.resize(last);
        mDataContainer->removeAfter(last - 0.5);
    }
}

QPointF PointMarks::position(int i) const
{
    if (i < 0 || i >= mDataContainer->size())
        return QPointF();
    // The index works as a position in the container because the data are sorted by t and t equals
    // the slot index.
    const auto it = mDataContainer->at(i);
    return QPointF(it->key, it->value);
}

void PointMarks::setPosition(int i, const QPointF& pos)
{
    if (i < 0 || i >= mDataContainer->size())
        return;
    auto it = mDataContainer->begin() + i;
    // Leaves the cache untouched when the position does not change.
    if (it->key == pos.x() && it->value == pos.y())
        return;
    it->key = pos.x();
    it->value = pos.y();
    if (mFlags[i] & Shown)
        invalidate();
}

bool PointMarks::isShown(int i) const
{
    return has(i, Shown);
}

void PointMarks::setShown(int i, bool shown)
{
    setFlag(i, Shown, shown);
}

bool PointMarks::isHighlighted(int i) const
{
    return has(i, Highlighted);
}

void PointMarks::setHighlighted(int i, bool on)
{
    setFlag(i, Highlighted, on);
}

void PointMarks::setFlag(int i, Flag f, bool on)
{
    if (!has(i, Used) || bool(mFlags[i] & f) == on)
        return;
    mFlags[i] = on ? quint8(mFlags[i] | f) : quint8(mFlags[i] & ~f);
    // Highlighting a hidden mark changes nothing on screen, so only a change of Shown or a change
    // on a shown mark repaints.
    if (f == Shown || (mFlags[i] & Shown))
        invalidate();
}

void PointMarks::setMarkPen(const QPen& pen)
{
    mMarkPen = pen;
    invalidate();
}

void PointMarks::setHighlightPen(const QPen& pen)
{
    mHighlightPen = pen;
    invalidate();
}

void PointMarks::setHighlightBrush(const QBrush& brush)
{
    mHighlightBrush = brush;
    invalidate();
}

void PointMarks::setMarkSize(double size)
{
    mMarkSize = size;
    invalidate();
}

double PointMarks::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const
{
    // The result is the pixel distance to the nearest shown mark, with no upper limit. Marks whose
    // pixel position is not finite are skipped.
    if ((onlySelectable && mSelectable == QCP::stNone) || mUsed == 0)
        return -1;
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis)
        return -1;
    // Outside the key axis's rectangle there is no hit unless the plot allows selecting beyond the
    // axis rectangle.
    if (!keyAxis->axisRect()->rect().contains(pos.toPoint()) &&
        !mParentPlot->interactions().testFlag(QCP::iSelectPlottablesBeyondAxisRect))
        return -1;
    int best = -1;
    double bestSquared = 0;
    auto it = mDataContainer->constBegin();
    for (int i = 0; i < mFlags.size(); ++i, ++it) {
        if (!(mFlags[i] & Shown))
            continue;
        const QPointF p = coordsToPixels(it->key, it->value);
        const double dx = p.x() - pos.x();
        const double dy = p.y() - pos.y();
        const double d = dx * dx + dy * dy;
        if (std::isfinite(d) && (best < 0 || d < bestSquared)) {
            best = i;
            bestSquared = d;
        }
    }
    if (best < 0)
        return -1;
    if (details)
        details->setValue(QCPDataSelection(QCPDataRange(best, best + 1)));
    return std::sqrt(bestSquared);
}

QCPDataSelection PointMarks::selectTestRect(const QRectF& rect, bool onlySelectable) const
{
    QCPDataSelection result;
    if ((onlySelectable && mSelectable == QCP::stNone) || !mKeyAxis || !mValueAxis)
        return result;
    auto it = mDataContainer->constBegin();
    for (int i = 0; i < mFlags.size(); ++i, ++it) {
        const QPointF c = coordsToPixels(it->key, it->value);
        // Each hit is added as a one-point range and merged afterwards, so marks 3, 4 and 5 become
        // the range 3 to 6.
        if ((mFlags[i] & Shown) && std::isfinite(c.x()) && std::isfinite(c.y()) && rect.contains(c))
            result.addDataRange(QCPDataRange(i, i + 1), false);
    }
    result.simplify();
    return result;
}

void PointMarks::paintMarks(QCPPainter* painter, const QRect& clip) const
{
    const double w = mMarkSize / 2.0;
    // The reach is widened by half a mark plus a pixel, so marks centred just outside the clip
    // still draw their arms into it. For a 100×50 clip and size 7, reach is 109×59, giving 110×60
    // cells.
    const QRectF reach = QRectF(clip).adjusted(-w - 1, -w - 1, w + 1, w + 1);
    // A plus is drawn once per whole pixel: a drawing seen whole puts many marks on one pixel,
    // and each dashed plus costs the painter alike.
    const int columns = int(reach.width()) + 1;
    const int rows = int(reach.height()) + 1;
    std::vector<bool> taken(size_t(columns) * size_t(rows), false);
    QVector<QLineF> pluses;
    QVector<QPointF> circles;
    auto it = mDataContainer->constBegin();
    for (int i = 0; i < mFlags.size(); ++i, ++it) {
        const quint8 f = mFlags[i];
        if (!(f & Shown))
            continue;
        const QPointF c = coordsToPixels(it->key, it->value);
        // QRectF::contains takes NaN for inside.
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !reach.contains(c))
            continue;
        // Highlighted marks bypass the one-per-pixel rule and are drawn at their exact position,
        // unrounded.
        if (f & Highlighted) {
            circles << c;
            continue;
        }
        // The cell is clamped to the last column or row for points that lie on the far edge of the
        // reach.
        const int column = std::min(columns - 1, int(c.x() - reach.left()));
        const int row = std::min(rows - 1, int(c.y() - reach.top()));
        const size_t cell = size_t(row) * size_t(columns) + size_t(column);
        if (taken[cell])
            continue;
        taken[cell] = true;
        // On its nearest pixel (the plot's painter puts whole coordinates on pixel middles): a
        // one-pixel pen between two pixels would smear the plus over both in a paler colour,
        // wherever the axes happen to put the point.
        const QPointF p(std::round(c.x()), std::round(c.y()));
        pluses << QLineF(p.x() - w, p.y(), p.x() + w, p.y()) << QLineF(p.x(), p.y() - w, p.x(), p.y() + w);
    }
    if (!pluses.isEmpty()) {
        painter->setPen(mMarkPen);
        painter->setBrush(Qt::NoBrush);
        painter->drawLines(pluses);
    }
    if (!circles.isEmpty()) {
        painter->setPen(mHighlightPen);
        painter->setBrush(mHighlightBrush);
        for (const QPointF& c : qAsConst(circles))
            painter->drawEllipse(c, w, w);
    }
}

void PointMarks::draw(QCPPainter* painter)
{
    if (mUsed == 0 || !mKeyAxis || !mValueAxis)
        return;
    const QRect clip = clipRect();
    if (clip.isEmpty())
        return;
    // Vectorized or uncached painters, as used for exports, get the marks painted directly.
    // Otherwise the cache is given the clip, both axis ranges and the painting function.
    if (painter->modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching)) {
        paintMarks(painter, clip);
        return;
    }
    mCache.draw(painter, clip, mKeyAxis->range(), mValueAxis->range(),
                [&](QCPPainter* cachePainter) { paintMarks(cachePainter, clip); });
}

void PointMarks::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const
{
    painter->setPen(mMarkPen);
    const QPointF c = rect.center();
    // The plus is shrunk to fit icons shorter than the mark size.
    const double w = std::min(mMarkSize, rect.height()) / 2.0;
    painter->drawLine(QLineF(c.x() - w, c.y(), c.x() + w, c.y()));
    painter->drawLine(QLineF(c.x(), c.y() - w, c.x(), c.y() + w));
}
