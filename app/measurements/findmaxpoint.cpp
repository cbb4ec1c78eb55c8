/*
 * Point-of-maximum tool: each recalculation calls markExtreme(true), the maximum case of the
 * shared base.
 */
#include "findmaxpoint.h"

#include "emeasurements.h"
#include "plotwidget.h"

FindMaxPoint::FindMaxPoint(PlotWidget* plot, int curveCount)
    : AdditionalGeometrySelection(M_FIND_MAX_POINT, plot, measurementTypeName(M_FIND_MAX_POINT), curveCount)
{
}

void FindMaxPoint::recalculate()
{
    markExtreme(true);
}
