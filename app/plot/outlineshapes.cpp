/*
 * Draws many segments and elliptic arcs, given in plot coordinates, as one plottable. Each shape
 * is mapped to pixels. Segments are clipped to a rectangle slightly wider than the axis rectangle
 * and drawn in one drawLines call; an arc goes to paintArc only where its box meets that
 * rectangle. draw paints through a PlotPictureCache, which append, setShape, setShapes and a pen
 * change invalidate. Vectorized or uncached painters get the shapes painted directly.
 */
#include "outlineshapes.h"

#include "qcpitemarc.h"

#include <cmath>

namespace
{

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The part of the segment p–q inside `r` (Liang–Barsky, in doubles); false when none.
bool clipSegment(QPointF& p, QPointF& q, const QRectF& r)
{
    const double dx = q.x() - p.x();
    const double dy = q.y() - p.y();
    double t0 = 0, t1 = 1;
    // den is the change across an edge along the segment and num how far p lies inside it. A
    // parallel segment (den 0) survives only when inside. An entering edge raises t0, a leaving
    // edge lowers t1, and t0 past t1 means nothing is inside. With p (-10, 5), q (10, 5) and r
    // from (0, 0) to (20, 10), t0 becomes 0.5 and t1 stays 1, giving (0, 5) to (10, 5).
    auto edge = [&](double den, double num) {
        if (den == 0)
            return num >= 0;
        const double t = num / den;
        if (den < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, p.x() - r.left()) || !edge(dx, r.right() - p.x()) || !edge(-dy, p.y() - r.top()) ||
        !edge(dy, r.bottom() - p.y()))
        return false;
    // p is kept before it is overwritten, because both ends are computed from it.
    const QPointF start = p;
    q = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    p = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

} // namespace

OutlineShapes::OutlineShapes(QCustomPlot* plot) : QCPAbstractPlottable(plot->xAxis, plot->yAxis)
{
    setSelectable(QCP::stNone);
    setLayer(QStringLiteral("overlay"));
    removeFromLegend();
    setPen(QPen(Qt::black));
    setBrush(Qt::NoBrush);
}

OutlineShapes::~OutlineShapes() = default;

void OutlineShapes::append(const OutlineShape& shape)
{
    mShapes.append(shape);
    mCache.invalidate();
}

void OutlineShapes::setShape(int i, const OutlineShape& shape)
{
    if (i < 0 || i >= mShapes.size())
        return;
    mShapes[i] = shape;
    mCache.invalidate();
}

void OutlineShapes::setShapes(const QVector<OutlineShape>& shapes)
{
    mShapes = shapes;
    mCache.invalidate();
}

double OutlineShapes::selectTest(const QPointF&, bool, QVariant*) const
{
    return -1;
}

// Reporting no range keeps the outlines out of axis rescaling.
QCPRange OutlineShapes::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    foundRange = false;
    return QCPRange();
}

QCPRange OutlineShapes::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const
{
    foundRange = false;
    return QCPRange();
}

void OutlineShapes::paintShapes(QCPPainter* painter, const QRectF& clip) const
{
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    QVector<QLineF> segments;
    segments.reserve(mShapes.size());
    for (const OutlineShape& s : mShapes) {
        QPointF p = coordsToPixels(s.a.x(), s.a.y());
        QPointF q = coordsToPixels(s.b.x(), s.b.y());
        if (!finite(p) || !finite(q))
            continue;
        if (s.kind == OutlineShape::Segment) {
            if (clipSegment(p, q, clip))
                segments << QLineF(p, q);
            continue;
        }
        // Corners within the same whole pixel draw nothing, as the arc item.
        if (std::floor(p.x() + 0.5) == std::floor(q.x() + 0.5) &&
            std::floor(p.y() + 0.5) == std::floor(q.y() + 0.5))
            continue;
        const QRectF box = QRectF(p, q).normalized();
        if (box.intersects(clip))
            paintArc(painter, box, s.startAngle, s.spanAngle, clip);
    }
    if (!segments.isEmpty())
        painter->drawLines(segments);
}

void OutlineShapes::draw(QCPPainter* painter)
{
    if (mShapes.isEmpty() || !mKeyAxis || !mValueAxis)
        return;
    const QRect rect = clipRect();
    if (rect.isEmpty())
        return;
    // The clip grows by the pen width plus one pixel, so strokes just past the edge still show
    // their full width. The width is capped at 1000.
    const double w = std::min(mPen.widthF(), 1000.0);
    const QRectF clip = QRectF(rect).adjusted(-w - 1, -w - 1, w + 1, w + 1);
    if (painter->modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching)) {
        paintShapes(painter, clip);
        return;
    }
    // The cache's validity check ignores the pen, so a changed pen must drop the picture here.
    if (mCachePen != mPen) {
        mCache.invalidate();
        mCachePen = mPen;
    }
    mCache.draw(painter, rect, mKeyAxis->range(), mValueAxis->range(),
                [&](QCPPainter* cachePainter) { paintShapes(cachePainter, clip); });
}

void OutlineShapes::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const
{
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}
