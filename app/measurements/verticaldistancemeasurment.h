#pragma once

#include "distancemeasurement.h"

// "Высота": the vertical distance of two trace points, the dimension line at the cursor's x.
class VerticalDistanceMeasurment : public DistanceMeasurement
{
public:
    explicit VerticalDistanceMeasurment(PlotWidget* plot);
    ~VerticalDistanceMeasurment() override = default;
    void recalculate() override;
};
