#pragma once

#include "clickdistacemeasurement.h"

class QMouseEvent;

// "Точка на трассе": a reference point on the trace point under the marker; it follows the
// marker until the click.
class ClickPoint : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    ClickPoint(PlotWidget* plot, int curveCount);

    void recalculate() override;
    // The point's coordinates ("5.0000; 1.5000мм") once clicked.
    QString valueText() const override;

private:
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);

    CurvePointRef point;
    bool pointTaken = false;
};
