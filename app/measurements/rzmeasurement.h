#pragma once

#include "roughnessmeasurement.h"

// Rz of the selected stretch (code 19).
class RZMeasurement : public RoughnessMeasurement
{
    Q_OBJECT
public:
    RZMeasurement(PlotWidget* plot, int curveCount);
    double calculateParameter(const TraceData& profile, double cutoff) const override;
};
