#include "tracecurve.h"

#include "polylinedecimation.h"

#include <limits>

namespace
{

// Pixel mapping of one axis, linear axes done inline for speed.
struct AxisMap {
    explicit AxisMap(const QCPAxis* a) : axis(a)
    {
        linear = a->scaleType() == QCPAxis::stLinear;
        const double p0 = a->coordToPixel(0.0);
        const double p1 = a->coordToPixel(1.0);
        offset = p0;
        scale = p1 - p0;
    }
    double operator()(double v) const { return linear ? offset + v * scale : axis->coordToPixel(v); }
    const QCPAxis* axis;
    bool linear;
    double offset = 0, scale = 1;
};

double distanceSquaredToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0.0;
    t = qBound(0.0, t, 1.0);
    const double ex = a.x() + t * dx - p.x(), ey = a.y() + t * dy - p.y();
    return ex * ex + ey * ey;
}

} // namespace

TraceCurve::TraceCurve(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis) {}

bool TraceCurve::manyPoints() const
{
    return mDataContainer->size() >= kDecimationThreshold &&
           (mBrush.style() == Qt::NoBrush || mBrush.color().alpha() == 0) && mKeyAxis && mValueAxis;
}

void TraceCurve::draw(QCPPainter* painter)
{
    if (manyPoints() && mLineStyle == lsLine && mScatterStyle.isNone())
        drawReducedLine(painter);
    else if (manyPoints() && mLineStyle == lsNone && !mScatterStyle.isNone())
        drawReducedScatters(painter);
    else
        QCPCurve::draw(painter);
}

void TraceCurve::drawReducedScatters(QCPPainter* painter)
{
    const AxisMap keyMap(mKeyAxis.data()), valueMap(mValueAxis.data());
    const bool vertical = mKeyAxis->orientation() == Qt::Vertical;
    const QCPCurveData* points = &*mDataContainer->constBegin();
    const QRect clip = clipRect();
    const double margin = mScatterStyle.size() + 1;
    const QRectF visible = QRectF(clip).adjusted(-margin, -margin, margin, margin);
    const int width = int(visible.width()) + 1, height = int(visible.height()) + 1;

    QList<QCPDataRange> selected, unselected;
    getDataSegments(selected, unselected);
    const QList<QCPDataRange> all = unselected + selected;
    for (int s = 0; s < all.size(); ++s) {
        const bool isSelected = s >= unselected.size();
        const QCPScatterStyle style = isSelected && mSelectionDecorator
                                          ? mSelectionDecorator->getFinalScatterStyle(mScatterStyle)
                                          : mScatterStyle;
        // One scatter per pixel: more in the same pixel would paint the same spot again.
        QVector<bool> taken(width * height, false);
        QVector<QPointF> scatters;
        const QCPDataRange range = all.at(s);
        for (int i = range.begin(); i < range.end(); ++i) {
            const double k = keyMap(points[i].key), v = valueMap(points[i].value);
            const QPointF p = vertical ? QPointF(v, k) : QPointF(k, v);
            if (!visible.contains(p))
                continue;
            const int cell = int(p.y() - visible.top()) * width + int(p.x() - visible.left());
            if (taken[cell])
                continue;
            taken[cell] = true;
            scatters << p;
        }
        if ((style.shape() == QCPScatterStyle::ssCircle || style.shape() == QCPScatterStyle::ssDisc) &&
            style.size() <= 2) {
            // Circles of a pixel or two are dots: drawn in one call instead of one shape each.
            applyScattersAntialiasingHint(painter);
            style.applyTo(painter, mPen);
            QPen pen = painter->pen();
            pen.setWidthF(qMax(1.0, style.size()));
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            painter->drawPoints(scatters.constData(), scatters.size());
        } else {
            drawScatterPlot(painter, scatters, style);
        }
    }
    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}

void TraceCurve::drawReducedLine(QCPPainter* painter)
{
    const AxisMap keyMap(mKeyAxis.data()), valueMap(mValueAxis.data());
    const bool vertical = mKeyAxis->orientation() == Qt::Vertical;
    const QCPCurveData* points = &*mDataContainer->constBegin();
    auto pointAt = [&](int i) {
        const double k = keyMap(points[i].key), v = valueMap(points[i].value);
        return vertical ? QPointF(v, k) : QPointF(k, v);
    };
    const QRect clip = clipRect();
    const double lo = (vertical ? clip.top() : clip.left()) - 1;
    const double hi = (vertical ? clip.bottom() : clip.right()) + 1;

    QList<QCPDataRange> selected, unselected;
    getDataSegments(selected, unselected);
    const QList<QCPDataRange> all = unselected + selected;
    const int count = mDataContainer->size();
    for (int s = 0; s < all.size(); ++s) {
        const bool isSelected = s >= unselected.size();
        QCPDataRange range = isSelected ? all.at(s) : all.at(s).adjusted(-1, 1);
        range = range.bounded(QCPDataRange(0, count));
        const QPen pen = isSelected && mSelectionDecorator ? mSelectionDecorator->pen() : mPen;
        if (pen.style() == Qt::NoPen || pen.color().alpha() == 0)
            continue;
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        applyDefaultAntialiasingHint(painter);
        for (const QPolygonF& piece :
             PolylineDecimation::decimate(range.begin(), range.end(), pointAt, vertical, lo, hi))
            painter->drawPolyline(piece);
    }
    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}

double TraceCurve::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const
{
    if (!manyPoints() || (mLineStyle == lsNone && mScatterStyle.isNone()))
        return QCPCurve::selectTest(pos, onlySelectable, details);
    const bool withLine = mLineStyle != lsNone;
    if ((onlySelectable && mSelectable == QCP::stNone) || mDataContainer->isEmpty())
        return -1;
    if (!mKeyAxis->axisRect()->rect().contains(pos.toPoint()) &&
        !mParentPlot->interactions().testFlag(QCP::iSelectPlottablesBeyondAxisRect))
        return -1;

    const AxisMap keyMap(mKeyAxis.data()), valueMap(mValueAxis.data());
    const bool vertical = mKeyAxis->orientation() == Qt::Vertical;
    const QCPCurveData* points = &*mDataContainer->constBegin();
    const int n = mDataContainer->size();
    auto pointAt = [&](int i) {
        const double k = keyMap(points[i].key), v = valueMap(points[i].value);
        return vertical ? QPointF(v, k) : QPointF(k, v);
    };

    // Nearest data point, then the nearest line segment (which may be nearer still).
    double best = std::numeric_limits<double>::max();
    int bestIndex = 0;
    QPointF prev;
    bool prevValid = false;
    double lineBest = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        const QPointF p = pointAt(i);
        const bool valid = !std::isnan(p.x()) && !std::isnan(p.y());
        if (valid) {
            const double dx = p.x() - pos.x(), dy = p.y() - pos.y();
            const double d2 = dx * dx + dy * dy;
            if (d2 < best) {
                best = d2;
                bestIndex = i;
            }
            if (withLine && prevValid) {
                // Segments whose box lies farther away than the best so far cannot win.
                const double reach = std::sqrt(std::min(best, lineBest));
                if (!(std::min(prev.x(), p.x()) > pos.x() + reach ||
                      std::max(prev.x(), p.x()) < pos.x() - reach ||
                      std::min(prev.y(), p.y()) > pos.y() + reach ||
                      std::max(prev.y(), p.y()) < pos.y() - reach))
                    lineBest = std::min(lineBest, distanceSquaredToSegment(pos, prev, p));
            }
        }
        prev = p;
        prevValid = valid;
    }
    if (details)
        details->setValue(QCPDataSelection(QCPDataRange(bestIndex, bestIndex + 1)));
    return std::sqrt(std::min(best, lineBest));
}
