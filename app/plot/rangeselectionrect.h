#pragma once

#include <qcustomplot.h>

#include <QPoint>
#include <QPointer>

// The selection rectangle of every PlotWidget: it remembers the curve picked for range
// selection during the current drag, and it is not drawn while the plot shows its selection
// marker (dragging then selects without a visible rectangle). While it is dragged the plot's
// labels are held (LabelBoard::setHeld): they are placed once, when the drag ends.
class RangeSelectionRect : public QCPSelectionRect
{
    Q_OBJECT
public:
    explicit RangeSelectionRect(QCustomPlot* parentPlot);
    ~RangeSelectionRect() override;

    // The curve picked during the current drag; null from the press until one is picked,
    // and when the picked curve has been removed from its plot.
    QCPCurve* pickedCurve() const { return mPickedCurve.data(); }
    // Pixel position at which the curve was picked (the press x with the cursor y at that time).
    QPoint pickedPos() const { return mPickedPos; }
    void setPickedCurve(QCPCurve* curve, const QPoint& pos);

    bool isRectVisible() const { return mRectVisible; }
    void setRectVisible(bool visible) { mRectVisible = visible; }

protected:
    void startSelection(QMouseEvent* event) override;
    void moveSelection(QMouseEvent* event) override;
    void draw(QCPPainter* painter) override;

private:
    // No label of the plot looks for a place while the rectangle is dragged.
    void holdLabels(bool on);
    QPointer<QCPCurve> mPickedCurve;
    QPoint mPickedPos;
    bool mRectVisible = true;
};
