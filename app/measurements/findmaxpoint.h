#pragma once

#include "additionalgeometryselection.h"

// "Точка максимума": reference point 0 on the highest point of the dragged stretch.
class FindMaxPoint : public AdditionalGeometrySelection
{
public:
    FindMaxPoint(PlotWidget* plot, int curveCount);
    void recalculate() override;
};
