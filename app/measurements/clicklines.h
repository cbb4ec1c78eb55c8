#pragma once

#include "clickdistacemeasurement.h"

class QMouseEvent;

// "Горизонтальная прямая": the horizontal line through one clicked trace point, y = c[1].
class ClickHorizontalLine : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    ClickHorizontalLine(PlotWidget* plot, int curveCount);
    // A finished line y = c[1] (c[0] is 0); emits measumentFinished before anyone listens.
    ClickHorizontalLine(PlotWidget* plot, const QVector<double>& c);

    void recalculate() override;

private:
    void onRelease(QMouseEvent* event);
    void placeLine();

    CurvePointRef point;
    bool pointTaken = false;
};

// "Вертикальная прямая": the vertical line through one clicked trace point, x = c[1].
class ClickVerticalLine : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    ClickVerticalLine(PlotWidget* plot, int curveCount);
    // A finished line x = c[0]·y + c[1] (vertical for c[0] = 0).
    ClickVerticalLine(PlotWidget* plot, const QVector<double>& c);

    void recalculate() override;

private:
    void onRelease(QMouseEvent* event);
    void placeLine();

    CurvePointRef point;
    bool pointTaken = false;
};

// "Прямая по двум точкам": the line through two clicked trace points, y = c[0]·x + c[1]. The
// line follows the marker between the two clicks.
class ClickDoubleLine : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    ClickDoubleLine(PlotWidget* plot, int curveCount);
    // A finished line y = c[0]·x + c[1].
    ClickDoubleLine(PlotWidget* plot, const QVector<double>& c);

    void recalculate() override;
    int clicks() const { return clickCount; }

private:
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);
    void placeLine();

    CurvePointRef firstPoint;
    CurvePointRef secondPoint;
    bool firstTaken = false;
    bool secondTaken = false;
    int clickCount = 0;
};

// The largest key span |x_last − x_first| of the plot's registered curves (0 without points).
double largestCurveSpan(PlotWidget* plot);
