#include "rangeselectionrect.h"

RangeSelectionRect::RangeSelectionRect(QCustomPlot* parentPlot) : QCPSelectionRect(parentPlot) {}

void RangeSelectionRect::setPickedCurve(QCPCurve* curve, const QPoint& pos)
{
    mPickedCurve = curve;
    mPickedPos = pos;
}

void RangeSelectionRect::startSelection(QMouseEvent* event)
{
    mPickedCurve = nullptr;
    QCPSelectionRect::startSelection(event);
}

void RangeSelectionRect::draw(QCPPainter* painter)
{
    if (mActive && mRectVisible) {
        painter->setPen(mPen);
        painter->setBrush(mBrush);
        painter->drawRect(mRect);
    }
}
