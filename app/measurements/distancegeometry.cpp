/*
 * Works out where a dimension's extension lines, dimension line and label go for two points and
 * the cursor, and reduces selected runs to lines, for the distance measurements to draw. Inputs
 * are cut to float first and each output point goes through toSingle, so values and item positions
 * agree at single precision.
 */
#include "distancegeometry.h"

#include "singleprecision.h"

#include <rms.h>

#include <QLineF>
#include <QVector2D>
#include <qcustomplot.h>

#include <cmath>

namespace
{

// A point through single precision, as the items get it.
QPointF single(float x, float y)
{
    // The float arguments are widened back to double so toSingle sees exactly the float-rounded
    // coordinates.
    return toSingle(QPointF(double(x), double(y)));
}

QPointF single(QVector2D v)
{
    return single(v.x(), v.y());
}

} // namespace

Dimension horizontalDimension(QPointF left, QPointF right, QPointF cursor)
{
    const float lx = float(left.x()), ly = float(left.y());
    const float rx = float(right.x()), ry = float(right.y());
    const float ky = float(cursor.y());
    Dimension d;
    d.extension1From = single(lx, ly);
    d.extension1To = single(lx, ky);
    d.extension2From = single(rx, ry);
    d.extension2To = single(rx, ky);
    d.dimensionFrom = single(lx, ky);
    d.dimensionTo = single(rx, ky);
    // The difference is taken in double of the float coordinates and then rounded: left.x 1.0 and
    // right.x 3.5 give 2.5.
    d.value = toSingle(std::fabs(double(rx) - double(lx)));
    // The label goes above the line when the cursor's y exceeds L's y; this compares with L only,
    // not R.
    d.labelAlignment = ky > ly ? kLabelAboveAnchor : kLabelBelowAnchor;
    // The midpoint is computed in float as rx − (rx − lx)/2; for lx 1, rx 3.5 this gives 2.25.
    d.labelAnchor = single(rx - (rx - lx) / 2, ky);
    d.labelRotation = 0;
    return d;
}

Dimension verticalDimension(QPointF left, QPointF right, QPointF cursor)
{
    const float lx = float(left.x()), ly = float(left.y());
    const float rx = float(right.x()), ry = float(right.y());
    const float kx = float(cursor.x());
    Dimension d;
    d.extension1From = single(lx, ly);
    d.extension1To = single(kx, ly);
    d.extension2From = single(rx, ry);
    d.extension2To = single(kx, ry);
    d.dimensionFrom = single(kx, ly);
    d.dimensionTo = single(kx, ry);
    d.value = toSingle(std::fabs(double(ry) - double(ly)));
    // A cursor left of L puts the label below its anchor, otherwise above.
    d.labelAlignment = kx < lx ? kLabelBelowAnchor : kLabelAboveAnchor;
    d.labelAnchor = single(kx, ry - (ry - ly) / 2);
    d.labelRotation = 90;
    return d;
}

Dimension directDimension(QPointF left, QPointF right, QPointF cursor)
{
    const QVector2D l(left), r(right), k(cursor);
    // n is L→R turned a quarter to the left: L(0,0), R(2,0) give n = (0,1).
    const QVector2D n = QVector2D(-(r.y() - l.y()), r.x() - l.x()).normalized();
    const float dot = QVector2D::dotProduct(n, k - l);
    // A null direction makes the distance the one to L itself.
    const float dist = k.distanceToLine(l, (r - l).normalized());
    // dot's sign picks the side: with L(0,0), R(2,0) and cursor (1,3), dot = 3 and dist = 3, so g
    // = 3, a = (0,3) and b = (2,3).
    const float g = dot < 0 ? -dist : dist;
    const QVector2D a = l + n * g, b = r + n * g;
    Dimension d;
    d.extension1From = single(l);
    d.extension1To = single(a);
    d.extension2From = single(r);
    d.extension2To = single(b);
    d.dimensionFrom = single(a);
    d.dimensionTo = single(b);
    // The value is |R − L| alone; the cursor only moves where the line is drawn.
    d.value = toSingle(double((r - l).length()));
    d.labelAlignment = dot < 0 ? kLabelBelowAnchor : kLabelAboveAnchor;
    d.labelAnchor = single((a + b) / 2);
    // The label follows the dimension line's direction, a to b, in QLineF's counterclockwise
    // degrees; the example above gives 0.
    d.labelRotation = QLineF(single(a), single(b)).angle();
    return d;
}

RunLine meanLevelRun(const QCPCurveData* first, const QCPCurveData* last, double cursorX)
{
    RunLine run;
    // Null or fewer than two points leave the run invalid, so callers draw nothing for it.
    if (!first || last - first < 2)
        return run;
    const Algos::RMS line(first, last);
    const QCPCurveData& a = *first;
    const QCPCurveData& b = *(last - 1); // the run's last point: its end is one past it
    // The middle of the first and last x: keys 1 and 5 give 3.
    const double middle = (b.key - a.key) * 0.5 + a.key;
    const double level = line.evaluate(middle);
    if (!std::isfinite(level))
        return run;
    // lineFrom and reper are both the fitted level at the middle, drawn level out to the cursor.
    const float m = float(middle), h = float(level), cx = float(cursorX);
    run.valid = true;
    run.lineFrom = single(m, h);
    run.lineTo = single(cx, h);
    run.reper = single(m, h);
    run.end = single(cx, h);
    return run;
}

RunLine fittedLineRun(const QCPCurveData* first, const QCPCurveData* last, double cursorX)
{
    RunLine run;
    if (!first || last - first < 2)
        return run;
    const Algos::RMS line(first, last);
    const double x0 = first->key, x1 = (last - 1)->key;
    // The cursor's x may lie outside the run, so yc can be an extrapolation of the fitted line.
    const double y0 = line.evaluate(x0), y1 = line.evaluate(x1), yc = line.evaluate(cursorX);
    if (!std::isfinite(y0) || !std::isfinite(y1) || !std::isfinite(yc))
        return run;
    run.valid = true;
    run.lineFrom = single(float(x0), float(y0));
    run.lineTo = single(float(x1), float(y1));
    run.reper = run.lineFrom;
    run.end = single(float(cursorX), float(yc));
    return run;
}

double runDistance(const RunLine& run1, const RunLine& run2)
{
    // Each y is rounded to single before the difference, and the difference is rounded again.
    return toSingle(std::fabs(toSingle(run2.end.y()) - toSingle(run1.end.y())));
}
