#include "findmaxpoint.h"

#include "emeasurements.h"
#include "plotwidget.h"

FindMaxPoint::FindMaxPoint(PlotWidget* plot, int curveCount)
    : AdditionalGeometrySelection(M_FIND_MAX_POINT, plot, QStringLiteral("Точка максимума"), curveCount)
{
}

void FindMaxPoint::recalculate()
{
    markExtreme(true);
}
