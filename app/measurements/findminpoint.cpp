/*
 * Point-of-minimum tool: each recalculation calls markExtreme(false), the minimum case of the
 * shared base.
 */
#include "findminpoint.h"

#include "emeasurements.h"
#include "plotwidget.h"

FindMinPoint::FindMinPoint(PlotWidget* plot, int curveCount)
    : AdditionalGeometrySelection(M_FIND_MIN_POINT, plot, measurementTypeName(M_FIND_MIN_POINT), curveCount)
{
}

void FindMinPoint::recalculate()
{
    markExtreme(false);
}
