#pragma once

#include "distancemeasurement.h"

// The mean-diameter tool (name "Ср. Высота" too): two selected runs reduced to their
// least-squares lines; the value is their vertical distance at the cursor's x, so it follows the
// cursor until the label is placed.
class AvgDiametertMeasurement : public DistanceMeasurement
{
public:
    // Every curve of the plot becomes selectable as data ranges.
    explicit AvgDiametertMeasurement(PlotWidget* plot);
    ~AvgDiametertMeasurement() override = default;
    void recalculate() override;
};
