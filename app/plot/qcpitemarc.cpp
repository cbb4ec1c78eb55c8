#include "qcpitemarc.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Rectangles within this many pixels of the origin go to the painter as they are; larger ones
// (a circle of kilometres on a plot of millimetres) would overflow the painter's fixed-point
// and int coordinates, so only their visible part is handed over, as a polyline.
constexpr double kPainterLimit = 1 << 22;
constexpr double kTwoPi = 6.283185307179586;

double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

// The arc from `start` over `span` (radians, counter-clockwise on screen) of the ellipse of
// centre c and half-axes a, b, as polylines of the parts inside `clip`; every point handed out
// lies inside `clip`.
std::vector<QPolygonF> visibleArcParts(const QPointF& c, double a, double b, double start, double span,
                                       const QRectF& clip)
{
    std::vector<QPolygonF> parts;
    if (span < 0) {
        start += span;
        span = -span;
    }
    span = std::min(span, kTwoPi);
    start = std::fmod(start, kTwoPi);
    if (start < 0)
        start += kTwoPi;
    auto at = [&](double t) { return QPointF(c.x() + a * std::cos(t), c.y() - b * std::sin(t)); };

    // Angles where the outline crosses the lines of the clip's edges; between two neighbours
    // the outline is wholly inside or wholly outside.
    std::vector<double> cuts{start, start + span};
    auto addCut = [&](double t) {
        for (double k = -1; k <= 2; ++k) {
            const double u = t + k * kTwoPi;
            if (u > start && u < start + span)
                cuts.push_back(u);
        }
    };
    for (double x : {clip.left(), clip.right()}) {
        if (a > 0 && std::abs(x - c.x()) <= a) {
            const double t = std::acos((x - c.x()) / a);
            addCut(t);
            addCut(-t);
        }
    }
    for (double y : {clip.top(), clip.bottom()}) {
        if (b > 0 && std::abs(y - c.y()) <= b) {
            const double t = std::asin((c.y() - y) / b);
            addCut(t);
            addCut(M_PI - t);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    const QRectF inside = clip.adjusted(-0.5, -0.5, 0.5, 0.5);
    auto clamp = [&](QPointF p) {
        return QPointF(std::max(clip.left(), std::min(clip.right(), p.x())),
                       std::max(clip.top(), std::min(clip.bottom(), p.y())));
    };
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double t0 = cuts[i], t1 = cuts[i + 1];
        if (!(t1 > t0) || !inside.contains(at(0.5 * (t0 + t1))))
            continue;
        // About one point every two pixels of outline, at most a few thousand.
        const double length = (t1 - t0) * std::max(a, b);
        const int n = int(std::max(2.0, std::min(4000.0, std::ceil(length / 2))));
        QPolygonF part;
        part.reserve(n + 1);
        for (int k = 0; k <= n; ++k)
            part << clamp(at(t0 + (t1 - t0) * k / n));
        parts.push_back(part);
    }
    return parts;
}

} // namespace

void paintArc(QPainter* painter, const QRectF& arcRect, int startAngle, int spanAngle, const QRectF& clip)
{
    const bool withinLimit = std::max({std::abs(arcRect.left()), std::abs(arcRect.right()),
                                       std::abs(arcRect.top()), std::abs(arcRect.bottom())}) < kPainterLimit;
    if (withinLimit) {
        painter->drawArc(arcRect, startAngle, spanAngle);
        return;
    }
    const double toRad = kTwoPi / (360 * 16);
    for (const QPolygonF& part : visibleArcParts(arcRect.center(), arcRect.width() / 2, arcRect.height() / 2,
                                                 startAngle * toRad, spanAngle * toRad, clip))
        painter->drawPolyline(part);
}

QCPItemArc::QCPItemArc(QCustomPlot* parentPlot)
    : QCPAbstractItem(parentPlot), topLeft(createPosition(QStringLiteral("topLeft"))),
      bottomRight(createPosition(QStringLiteral("bottomRight")))
{
    topLeft->setCoords(0, 1);
    bottomRight->setCoords(1, 0);
    setPen(QPen(Qt::black));
    setSelectedPen(QPen(QBrush(Qt::blue), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    setBrush(Qt::NoBrush);
    setSelectedBrush(Qt::NoBrush);
}

QCPItemArc::~QCPItemArc() = default;

void QCPItemArc::setPen(const QPen& pen)
{
    mPen = pen;
}
void QCPItemArc::setSelectedPen(const QPen& pen)
{
    mSelectedPen = pen;
}
void QCPItemArc::setBrush(const QBrush& brush)
{
    mBrush = brush;
}
void QCPItemArc::setSelectedBrush(const QBrush& brush)
{
    mSelectedBrush = brush;
}

QPen QCPItemArc::mainPen() const
{
    return mSelected ? mSelectedPen : mPen;
}
QBrush QCPItemArc::mainBrush() const
{
    return mSelected ? mSelectedBrush : mBrush;
}

double QCPItemArc::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const
{
    Q_UNUSED(details)
    if (onlySelectable && !mSelectable)
        return -1;

    const QPointF p1 = topLeft->pixelPosition();
    const QPointF p2 = bottomRight->pixelPosition();
    const QPointF center((p1 + p2) / 2.0);
    const double a = std::abs(p1.x() - p2.x()) / 2.0;
    const double b = std::abs(p1.y() - p2.y()) / 2.0;
    const double x = pos.x() - center.x();
    const double y = pos.y() - center.y();

    // Distance to the outline of the whole ellipse; the angles play no part.
    const double c = 1.0 / std::sqrt(x * x / (a * a) + y * y / (b * b));
    double result = std::abs(c - 1) * std::sqrt(x * x + y * y);
    if (result > mParentPlot->selectionTolerance() * 0.99 && mBrush.style() != Qt::NoBrush &&
        mBrush.color().alpha() != 0) {
        if (x * x / (a * a) + y * y / (b * b) <= 1)
            result = mParentPlot->selectionTolerance() * 0.99;
    }
    return result;
}

void QCPItemArc::draw(QCPPainter* painter)
{
    const QPointF p1 = topLeft->pixelPosition();
    const QPointF p2 = bottomRight->pixelPosition();
    if (!std::isfinite(p1.x()) || !std::isfinite(p1.y()) || !std::isfinite(p2.x()) || !std::isfinite(p2.y()))
        return;
    // Compared in doubles: a far position does not fit an int pixel.
    if (roundHalfUp(p1.x()) == roundHalfUp(p2.x()) && roundHalfUp(p1.y()) == roundHalfUp(p2.y()))
        return;
    const QRectF arcRect = QRectF(p1, p2).normalized();
    const double w = std::min(mainPen().widthF(), 1000.0);
    const QRectF clip = QRectF(clipRect()).adjusted(-w - 1, -w - 1, w + 1, w + 1);
    if (!arcRect.intersects(clip))
        return;
    painter->setPen(mainPen());
    painter->setBrush(mainBrush());
    try {
        paintArc(painter, arcRect, startAngle, spanAngle, clip);
    } catch (...) {
        qDebug() << Q_FUNC_INFO << "Item too large for memory, setting invisible";
        setVisible(false);
    }
}
