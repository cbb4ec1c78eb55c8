/*
 * Puts one reference point on the trace under the selection marker: every mouse move retakes the
 * marker point and moves the reference point there, and a left-button release retakes it and
 * finishes by click. The inherited line stays hidden.
 */
#include "clickpoint.h"

#include "emeasurements.h"
#include "geometrytext.h"
#include "plotwidget.h"

#include <QMouseEvent>

ClickPoint::ClickPoint(PlotWidget* plot, int curveCount)
    : ClickDistaceMeasurement(M_CLICK_POINT, plot, measurementTypeName(M_CLICK_POINT), curveCount)
{
    line->setVisible(false);
    createReperPoints(1);
    addConnection(connect(plot, &QCustomPlot::mouseMove, this, &ClickPoint::onMove));
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &ClickPoint::onRelease));
}

void ClickPoint::onMove(QMouseEvent*)
{
    takeMarkerPoint(&point, &pointTaken);
    setReperPoint(0, curvePoint(point));
}

void ClickPoint::onRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    takeMarkerPoint(&point, &pointTaken);
    finishByClick();
}

void ClickPoint::recalculate()
{
    if (pointTaken)
        setReperPoint(0, curvePoint(point));
}

QString ClickPoint::valueText() const
{
    // No text while the point still follows the marker.
    return pointTaken && isFinished() ? pointText(curvePoint(point), lineUnit) : QString();
}
