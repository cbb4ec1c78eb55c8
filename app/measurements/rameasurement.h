#pragma once

#include "roughnessmeasurement.h"

// Ra of the selected stretch (code 18).
class RAMeasurement : public RoughnessMeasurement
{
    Q_OBJECT
public:
    RAMeasurement(PlotWidget* plot, int curveCount);
    double calculateParameter(const TraceData& profile, double cutoff) const override;
};
