#pragma once

#include "clickdistacemeasurement.h"

class QMouseEvent;

// "Средняя точка": a reference point halfway between two clicked trace points.
class MiddlePoint : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    MiddlePoint(PlotWidget* plot, int curveCount);

    void recalculate() override;
    // The midpoint's coordinates ("5.0000; 1.5000мм") once both points are taken.
    QString valueText() const override;
    int clicks() const { return clickCount; }

private:
    void onRelease(QMouseEvent* event);

    CurvePointRef firstPoint;
    CurvePointRef secondPoint;
    bool firstTaken = false;
    bool secondTaken = false;
    int clickCount = 0;
    QPointF midpoint; // display unit
};
