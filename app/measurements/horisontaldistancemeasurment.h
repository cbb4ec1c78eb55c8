#pragma once

#include "distancemeasurement.h"

// "Длина": the horizontal distance of two trace points, the dimension line at the cursor's height.
class HorisontalDistanceMeasurment : public DistanceMeasurement
{
public:
    explicit HorisontalDistanceMeasurment(PlotWidget* plot);
    ~HorisontalDistanceMeasurment() override = default;
    void recalculate() override;
};
