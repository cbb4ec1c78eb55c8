/*
 * Implements the line elements: axis lines through one clicked point, and the line through two
 * clicked points that follows the marker between the clicks. Tool constructors connect to the
 * plot's mouse signals and wait for clicks. Coefficient constructors draw a stored line and finish
 * at once. lineThrough computes each line from point differences, and largestCurveSpan sets how
 * far out a stored slanted line is drawn.
 */
#include "clicklines.h"

#include "emeasurements.h"
#include "plotwidget.h"

#include <rms.h>

#include <QMouseEvent>

#include <cmath>

namespace
{

const QString horizontalName = QStringLiteral("Горизонтальная прямая");
const QString verticalName = QStringLiteral("Вертикальная прямая");
const QString doubleName = QStringLiteral("Прямая по двум точкам");

// The line through two points as y = c0 + c1·x, from the points' differences (a sum-of-squares
// fit of two points far from the origin loses the slope of points a few nanometres apart);
// NaN for equal abscissas.
Algos::RMS lineThrough(const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    if (!(dx != 0))
        return Algos::RMS(QVector<double>{std::nan(""), std::nan("")});
    const double slope = (b.y() - a.y()) / dx;
    // The intercept is c0 = y_a − slope·x_a; for a = (1, 2) and b = (3, 6), the slope is 2 and c0
    // is 0.
    return Algos::RMS(QVector<double>{a.y() - slope * a.x(), slope});
}

} // namespace

double largestCurveSpan(PlotWidget* plot)
{
    double span = 0;
    for (int i = 0; i < plot->curveCount(); ++i) {
        QCPCurve* c = plot->curve(i);
        if (!c || c->data()->isEmpty())
            continue;
        // Only the keys of the first and last stored points count; abs covers traces stored in
        // decreasing key order, and a non-finite span is ignored.
        const double s = std::abs((c->data()->constEnd() - 1)->key - c->data()->constBegin()->key);
        if (std::isfinite(s))
            span = std::max(span, s);
    }
    return span;
}

// --- along an axis ---

ClickAxisLine::ClickAxisLine(int type, PlotWidget* plot, const QString& name, int curveCount, bool vertical)
    : ClickDistaceMeasurement(type, plot, name, curveCount), vertical(vertical)
{
    coefficients = {0, 0};
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &ClickAxisLine::onRelease));
}

ClickAxisLine::ClickAxisLine(int type, PlotWidget* plot, const QString& name, bool vertical)
    : ClickDistaceMeasurement(type, plot, name), vertical(vertical)
{
}

void ClickAxisLine::onRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    takeMarkerPoint(&point, &pointTaken);
    // One click both takes the point and finishes the line.
    finishByClick();
}

double ClickAxisLine::clickedCoordinate() const
{
    const QPointF p = curvePoint(point);
    return vertical ? p.x() : p.y();
}

void ClickAxisLine::recalculate()
{
    if (!pointTaken)
        return;
    // A click on (2, 0.5) gives [0, 0.5] for the horizontal line and [0, 2] for the vertical one.
    coefficients = {0, clickedCoordinate()};
    placeLine();
}

void ClickAxisLine::placeLine()
{
    if (!pointTaken)
        return;
    const double v = clickedCoordinate();
    // Any two distinct points on the line will do, because the straight line item extends without
    // end.
    if (vertical)
        setLinePoints(QPointF(v, 0), QPointF(v, 1));
    else
        setLinePoints(QPointF(0, v), QPointF(1, v));
}

ClickHorizontalLine::ClickHorizontalLine(PlotWidget* plot, int curveCount)
    : ClickAxisLine(M_CLICK_HORIZONTAL_LINE, plot, horizontalName, curveCount, false)
{
}

ClickHorizontalLine::ClickHorizontalLine(PlotWidget* plot, const QVector<double>& c)
    : ClickAxisLine(M_CLICK_HORIZONTAL_LINE, plot, horizontalName, false)
{
    // c is taken as given; with fewer than two entries the line item stays hidden, yet the element
    // still finishes.
    coefficients = c;
    if (c.size() >= 2)
        setLinePoints(QPointF(0, c[1]), QPointF(1, c[1]));
    finish();
    emit measumentFinished();
}

ClickVerticalLine::ClickVerticalLine(PlotWidget* plot, int curveCount)
    : ClickAxisLine(M_CLICK_VERTICAL_LINE, plot, verticalName, curveCount, true)
{
}

ClickVerticalLine::ClickVerticalLine(PlotWidget* plot, const QVector<double>& c)
    : ClickAxisLine(M_CLICK_VERTICAL_LINE, plot, verticalName, true)
{
    coefficients = c;
    // Two points a million units below and above, on x = c0·y + c1; c = [0, 3] gives (3, −1e6) and
    // (3, 1e6).
    if (c.size() >= 2)
        setLinePoints(QPointF(c[1] - 1e6 * c[0], -1e6), QPointF(c[1] + 1e6 * c[0], 1e6));
    finish();
    emit measumentFinished();
}

// --- through two points ---

ClickDoubleLine::ClickDoubleLine(PlotWidget* plot, int curveCount)
    : ClickDistaceMeasurement(M_CLICK_DOUBLE_LINE, plot, doubleName, curveCount)
{
    coefficients = {0, 0};
    addConnection(connect(plot, &QCustomPlot::mouseMove, this, &ClickDoubleLine::onMove));
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &ClickDoubleLine::onRelease));
}

ClickDoubleLine::ClickDoubleLine(PlotWidget* plot, const QVector<double>& c)
    : ClickDistaceMeasurement(M_CLICK_DOUBLE_LINE, plot, doubleName)
{
    coefficients = c;
    if (c.size() >= 2) {
        // The points (0, c1) and (1, c0 + c1) turn the stored slope and intercept back into
        // lineThrough's form, so f(x) = c1 + c0·x.
        const Algos::RMS f = lineThrough(QPointF(0, c[1]), QPointF(1, c[0] + c[1]));
        // Far beyond every trace; at least 1 so the two points differ without traces.
        const double e = std::max(1.0, 100 * largestCurveSpan(plot));
        // With a largest span of 5, e is 500 and the line is drawn through (500, f(500)) and
        // (−500, f(−500)).
        setLinePoints(QPointF(e, f.evaluate(e)), QPointF(-e, f.evaluate(-e)));
    }
    finish();
    emit measumentFinished();
}

void ClickDoubleLine::onMove(QMouseEvent*)
{
    // Each move retakes the second point; placeLine draws nothing until the first click is
    // counted.
    takeMarkerPoint(&secondPoint, &secondTaken);
    placeLine();
}

void ClickDoubleLine::onRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The first release (clickCount 0) takes the first point and counts it; the next one takes the
    // second point and finishes.
    if (clickCount == 1) {
        takeMarkerPoint(&secondPoint, &secondTaken);
        finishByClick();
    } else {
        ++clickCount;
        takeMarkerPoint(&firstPoint, &firstTaken);
    }
}

void ClickDoubleLine::recalculate()
{
    if (!firstTaken || !secondTaken)
        return;
    const Algos::RMS f = lineThrough(curvePoint(firstPoint), curvePoint(secondPoint));
    // The fit holds [intercept, slope], and the stored order is [slope, intercept]; equal
    // abscissas store NaN, which hasFiniteLine rejects.
    coefficients = {f.getCoeff(1), f.getCoeff(0)};
    placeLine();
}

void ClickDoubleLine::placeLine()
{
    if (clickCount != 1 || !firstTaken || !secondTaken)
        return;
    const Algos::RMS f = lineThrough(curvePoint(firstPoint), curvePoint(secondPoint));
    // The preview evaluates the fit at x = 0 and 1 without storing coefficients; only recalculate
    // stores them.
    setLinePoints(QPointF(0, f.evaluate(0)), QPointF(1, f.evaluate(1)));
}
