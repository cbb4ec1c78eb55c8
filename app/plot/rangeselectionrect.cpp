#include "rangeselectionrect.h"

#include "labelboard.h"
#include "plotwidget.h"

RangeSelectionRect::RangeSelectionRect(QCustomPlot* parentPlot) : QCPSelectionRect(parentPlot)
{
    // The labels wait for the drag's end (made before the plot's own handlers of these, so the
    // selection the end brings is placed among them at once).
    connect(this, &QCPSelectionRect::accepted, this, [this] { holdLabels(false); });
    connect(this, &QCPSelectionRect::canceled, this, [this] { holdLabels(false); });
}

RangeSelectionRect::~RangeSelectionRect()
{
    // Gone during a drag (replaced, or with its plot): the labels wait no longer, and the plot,
    // perhaps going too, is not asked for a replot. The base class cancels an active drag as it
    // goes, when this object is no longer one: its own handlers are cut off first.
    disconnect(this, nullptr, this, nullptr);
    if (mActive && mParentPlot)
        if (auto* board = mParentPlot->findChild<LabelBoard*>(QString(), Qt::FindDirectChildrenOnly))
            board->setHeld(false, false);
}

void RangeSelectionRect::holdLabels(bool on)
{
    if (LabelBoard* board = LabelBoard::of(mParentPlot))
        board->setHeld(on);
}

void RangeSelectionRect::setPickedCurve(QCPCurve* curve, const QPoint& pos)
{
    mPickedCurve = curve;
    mPickedPos = pos;
}

void RangeSelectionRect::startSelection(QMouseEvent* event)
{
    mPickedCurve = nullptr;
    QCPSelectionRect::startSelection(event);
    holdLabels(true);
}

void RangeSelectionRect::moveSelection(QMouseEvent* event)
{
    mRect.setBottomRight(event->pos());
    emit changed(mRect, event);
    // A new selection (or a measurement following the pointer) has queued a replot of the whole
    // plot, which draws this rectangle too. Drawn now, its layer would often be the whole plot
    // drawn twice: a layer given new items since its last drawing is only drawn with the rest.
    auto* plot = qobject_cast<PlotWidget*>(mParentPlot);
    if (plot && plot->replotQueued())
        return;
    layer()->replot();
}

void RangeSelectionRect::draw(QCPPainter* painter)
{
    if (mActive && mRectVisible) {
        painter->setPen(mPen);
        painter->setBrush(mBrush);
        painter->drawRect(mRect);
    }
}
