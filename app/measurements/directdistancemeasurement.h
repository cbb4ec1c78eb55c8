#pragma once

#include "distancemeasurement.h"

// "Прямая": the straight distance of two trace points, the dimension line offset to the cursor's side.
class DirectDistanceMeasurement : public DistanceMeasurement
{
public:
    explicit DirectDistanceMeasurement(PlotWidget* plot);
    ~DirectDistanceMeasurement() override = default;
    void recalculate() override;
};
