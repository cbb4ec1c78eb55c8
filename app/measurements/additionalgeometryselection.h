#pragma once

#include "measurement.h"

#include <displayunit.h>

class QCPCurveData;
class QMouseEvent;

// The extreme-point family: the operator drags over a stretch of a trace and reference point 0
// jumps to the highest or lowest point selected so far; the release finishes it. Its value is
// the point's height, shown with both coordinates ("5.0000; 1.5000мм") once a point was found.
class AdditionalGeometrySelection : public Measurement
{
    Q_OBJECT
public:
    // Range selection by dragging on, the first curveCount curves selectable as ranges, reference
    // point 0 made.
    AdditionalGeometrySelection(int type, PlotWidget* plot, const QString& name, int curveCount);
    ~AdditionalGeometrySelection() override;

    QString name() const override;
    QString valueText() const override;
    double value() const override;
    QString groupName() const override;
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setupSelectionMarker() override;
    void setHighlighted(bool) override {}
    QString valueUnit() const override { return found ? unit.suffix() : QString(); }

protected:
    // Reference point 0 onto the first largest (or smallest) point of step 0; nothing until
    // the step has a curve and a non-empty range.
    void markExtreme(bool largest);

    int curveCount = 0;
    QString measurementName;
    bool found = false;
    QPointF extreme; // display unit
    DisplayUnit unit;

private:
    void onMouseRelease(QMouseEvent* event);
};

// Offset from first of the first point with the largest (or smallest) value among [first,
// last); points with a NaN value are skipped; -1 when no point has a number.
int extremePointIndex(const QCPCurveData* first, const QCPCurveData* last, bool largest);
