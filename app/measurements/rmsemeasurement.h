#pragma once

#include "errormeasurement.h"

// Straightness of one selected stretch: the spread (largest minus smallest) of its residuals
// from the least-squares line through it.
class RMSEMeasurement : public ErrorMeasurement
{
    Q_OBJECT
public:
    RMSEMeasurement(PlotWidget* plot, int curveCount);
    void recalculate() override;
    QString groupName() const override { return QStringLiteral("Отклонения от прямой"); }
};
