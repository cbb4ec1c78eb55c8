#pragma once

#include "curvepoints.h"
#include "measurement.h"

#include <displayunit.h>

#include <QVector>

class QCPItemStraightLine;

// Family base of the click geometry (points, midpoints, horizontal, vertical and two-point
// lines) and of the thread's mean line: elements built from points under the selection marker,
// finished by their last click, without label. What a finished element measured is its value
// text, in the display unit in force: a line's position ("y = 1.5000мм"), a point's
// coordinates; it has no number to average. The line classes keep two line
// coefficients that the window's derived geometry reads (intersections, equidistant lines).
class ClickDistaceMeasurement : public Measurement
{
    Q_OBJECT
public:
    // For a tool: the first curveCount curves selectable as single points, the marker shown.
    ClickDistaceMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount);
    // For a line built from coefficients: curves and marker untouched.
    ClickDistaceMeasurement(int type, PlotWidget* plot, const QString& name);
    // Removes the line item from the plot.
    ~ClickDistaceMeasurement() override;

    QString name() const override { return measurementName; }
    // The line's position (lineText) once finished; empty before.
    QString valueText() const override;
    double value() const override { return 0.0; }
    void recalculate() override {}
    QString groupName() const override;
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setupSelectionMarker() override;
    // The line item's pen: green when on, black when off.
    void setHighlighted(bool on) override;
    // A new display unit: what was measured in the old one is carried into it (rescale).
    void applySettings() override;
    DisplayUnit unit() const { return lineUnit; }

    // The line coefficients: [0, y] for the horizontal line, [0, x] for the vertical line,
    // [slope, intercept] for the two-point and thread lines, [0, 0] for the midpoint, empty for
    // the point on the trace.
    const QVector<double>& lineCoefficients() const { return coefficients; }
    // True when the element is a line with two finite coefficients; only such lines are drawn
    // and take part in intersections.
    bool hasFiniteLine() const;
    QCPItemStraightLine* lineItem() const { return line; }

protected:
    // Places the straight line through p1 and p2 and shows it; a point that is not finite
    // hides it instead (no line through the same point clicked twice).
    void setLinePoints(const QPointF& p1, const QPointF& p2);
    // The point under the plot's selection marker now, with its coordinates (kept once its
    // curve, say another measurement's reference point, is gone).
    CurvePointRef markerPoint() const;
    // The marker's point into *ref, which counts as taken from now on.
    void takeMarkerPoint(CurvePointRef* ref, bool* taken);
    // The closing click: recalculate, finish and tell measumentFinished.
    void finishByClick();
    // Lengths kept in the old unit times `factor` into the new one: the intercept and the line
    // item. Elements that read their points from the curves again have nothing more to carry.
    virtual void rescale(double factor);

    QVector<double> coefficients;
    QCPItemStraightLine* line = nullptr;
    QString measurementName;
    DisplayUnit lineUnit = DisplayUnit::current(); // the unit coefficients and points are in
};
