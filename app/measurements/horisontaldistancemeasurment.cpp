/*
 * Horizontal-length tool: construction limits the plot to zoom and range selection and logs the
 * start; each recalculation redraws the dimension through horizontalDimension.
 */
#include "horisontaldistancemeasurment.h"

#include "distancelog.h"
#include "emeasurements.h"
#include "plotwidget.h"

HorisontalDistanceMeasurment::HorisontalDistanceMeasurment(PlotWidget* plot)
    : DistanceMeasurement(M_HORIZONTAL_DISTANCE, plot, measurementTypeName(M_HORIZONTAL_DISTANCE), 1)
{
    plot->setInteractions(QCP::iRangeZoom | PlotWidget::iRangeSelection);
    logDistanceStart("HorisontalDistanceMeasurment", leftPoint());
}

void HorisontalDistanceMeasurment::recalculate()
{
    drawPointDimension(&horizontalDimension);
}
