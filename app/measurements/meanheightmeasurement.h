#pragma once

#include "distancemeasurement.h"

// "Ср. Высота": two selected runs of a contour, each reduced to its least-squares line taken at
// the run's middle; the value is the difference of the two levels (independent of the cursor).
class MeanHeightMeasurement : public DistanceMeasurement
{
public:
    // The first curveCount curves of the plot become selectable as data ranges.
    MeanHeightMeasurement(PlotWidget* plot, int curveCount);
    ~MeanHeightMeasurement() override = default;
    void recalculate() override;
};
