#pragma once

#include "clickdistacemeasurement.h"

class QMouseEvent;

// A line along an axis through one clicked trace point: c = [0, y] for the horizontal line,
// [0, x] for the vertical one. The click finishes it.
class ClickAxisLine : public ClickDistaceMeasurement
{
    Q_OBJECT
public:
    void recalculate() override;

protected:
    // For a tool: waits for the click.
    ClickAxisLine(int type, PlotWidget* plot, const QString& name, int curveCount, bool vertical);
    // For a line built from coefficients.
    ClickAxisLine(int type, PlotWidget* plot, const QString& name, bool vertical);

private:
    void onRelease(QMouseEvent* event);
    // The clicked point's abscissa for the vertical line, its ordinate for the horizontal one.
    double clickedCoordinate() const;
    void placeLine();

    CurvePointRef point;
    bool pointTaken = false;
    bool vertical = false;
};

// "Горизонтальная прямая": the horizontal line through one clicked trace point, y = c[1].
class ClickHorizontalLine : public ClickAxisLine
{
    Q_OBJECT
public:
    ClickHorizontalLine(PlotWidget* plot, int curveCount);
    // A finished line y = c[1] (c[0] is 0); emits measumentFinished before anyone listens.
    ClickHorizontalLine(PlotWidget* plot, const QVector<double>& c);
};

// "Вертикальная прямая": the vertical line through one clicked trace point, x = c[1].
class ClickVerticalLine : public ClickAxisLine
{
    Q_OBJECT
public:
    ClickVerticalLine(PlotWidget* plot, int curveCount);
    // A finished line x = c[0]·y + c[1] (vertical for c[0] = 0).
    ClickVerticalLine(PlotWidget* plot, const QVector<double>& c);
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
