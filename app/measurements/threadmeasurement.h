#pragma once

#include "clickdistacemeasurement.h"

class QCPItemLine;
class QMouseEvent;

// "Средний диаметр": the mean line of a screw thread on the clicked trace, where grooves and
// ridges are equally wide (ThreadLineSearch); its value is that line's position. Its coefficients are [slope,
// intercept]; a trace of fewer than two distinct abscissas gives a line that is not a number, drawn nowhere.
class Thread : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    Thread(PlotWidget* plot, int curveCount);
    // Removes the fitted line's item before the family removes its own.
    ~Thread() override;

    QCPItemLine* fitLineItem() const { return fitLine; }

protected:
    void rescale(double factor) override;

private:
    void onRelease(QMouseEvent* event);

    QCPItemLine* fitLine = nullptr;
};
