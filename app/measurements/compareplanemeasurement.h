#pragma once

#include "measurement.h"

// Family base of the comparison with a drawing: no value, no label, no highlight.
class ComparePlaneMeasurement : public Measurement
{
    Q_OBJECT
public:
    // The first curveCount curves selectable as single points, the marker shown.
    ComparePlaneMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount);

    QString name() const override { return measurementName; }
    QString valueText() const override { return QString(); }
    double value() const override { return 0.0; }
    void recalculate() override {}
    QString groupName() const override;
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setupSelectionMarker() override;
    void setHighlighted(bool) override {}

protected:
    QString measurementName;
};
