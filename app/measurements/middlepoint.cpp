/*
 * Builds a midpoint from two left-button releases. The first release takes a trace point and asks
 * for the second. The second release takes it, places the single reference point halfway between
 * the two and finishes. recalculate waits until both points are taken, so mouse moves before then
 * change nothing.
 */
#include "middlepoint.h"

#include "emeasurements.h"
#include "geometrytext.h"
#include "plotwidget.h"

#include <QMouseEvent>

MiddlePoint::MiddlePoint(PlotWidget* plot, int curveCount)
    : ClickDistaceMeasurement(M_MIDDLE_POINT, plot, measurementTypeName(M_MIDDLE_POINT), curveCount)
{
    coefficients = {0, 0};
    createReperPoints(1);
    // The inherited line stays hidden; only the reference point marks the result.
    line->setVisible(false);
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &MiddlePoint::onRelease));
}

void MiddlePoint::onRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // finish cuts this connection, so no third release arrives while clickCount stays at 1.
    if (clickCount == 1) {
        takeMarkerPoint(&secondPoint, &secondTaken);
        recalculate();
        finish();
        enableReperPointSelection();
        // Done: the second point's prompt goes, the tool waits for a new first point.
        emit statusText(measurementToolPrompt(M_MIDDLE_POINT));
        emit measumentFinished();
    } else {
        ++clickCount;
        takeMarkerPoint(&firstPoint, &firstTaken);
        emit statusText(QStringLiteral("Укажите вторую точку"));
    }
}

void MiddlePoint::recalculate()
{
    if (!firstTaken || !secondTaken)
        return;
    const QPointF a = curvePoint(firstPoint);
    const QPointF b = curvePoint(secondPoint);
    midpoint = QPointF((a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5);
    setReperPoint(0, midpoint);
}

QString MiddlePoint::valueText() const
{
    return firstTaken && secondTaken ? pointText(midpoint, lineUnit) : QString();
}
