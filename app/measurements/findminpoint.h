#pragma once

#include "additionalgeometryselection.h"

// "Точка минимума": reference point 0 on the lowest point of the dragged stretch.
class FindMinPoint : public AdditionalGeometrySelection
{
public:
    FindMinPoint(PlotWidget* plot, int curveCount);
    void recalculate() override;
};
