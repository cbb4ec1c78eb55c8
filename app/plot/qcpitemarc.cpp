#include "qcpitemarc.h"

#include <QDebug>

#include <cmath>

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
    if (p1.toPoint() == p2.toPoint())
        return;
    const QRectF arcRect = QRectF(p1, p2).normalized();
    const int w = mainPen().widthF();
    const QRect clip = clipRect().adjusted(-w, -w, w, w);
    if (!arcRect.intersects(clip))
        return;
    painter->setPen(mainPen());
    painter->setBrush(mainBrush());
    try {
        painter->drawArc(arcRect, startAngle, spanAngle);
    } catch (...) {
        qDebug() << Q_FUNC_INFO << "Item too large for memory, setting invisible";
        setVisible(false);
    }
}
