#include "clickdistacemeasurement.h"

#include "constants.h"
#include "plotwidget.h"

#include <cmath>
#include <logger.h>

ClickDistaceMeasurement::ClickDistaceMeasurement(int type, PlotWidget* plot, const QString& name,
                                                 int curveCount)
    : ClickDistaceMeasurement(type, plot, name)
{
    for (int i = 0; i < curveCount && i < plot->curveCount(); ++i)
        if (QCPCurve* c = plot->curve(i))
            c->setSelectable(QCP::stSingleData);
    plot->setSelectionMarkerVisible(true);
}

ClickDistaceMeasurement::ClickDistaceMeasurement(int type, PlotWidget* plot, const QString& name)
    : Measurement(type, plot, 0), measurementName(name)
{
    line = new QCPItemStraightLine(plot);
    line->setPen(blackPen);
    line->setVisible(false);
    placeValueLabel = false;
}

ClickDistaceMeasurement::~ClickDistaceMeasurement()
{
    logger.log(LogLevel::INFO, (name() + QStringLiteral(" delete with value: ") + valueText()).toStdString());
    removeFromPlot({line});
}

QString ClickDistaceMeasurement::groupName() const
{
    return QStringLiteral("Доп геометрия Линии");
}

void ClickDistaceMeasurement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(true);
}

void ClickDistaceMeasurement::setHighlighted(bool on)
{
    line->setPen(on ? greenPen : blackPen);
}

bool ClickDistaceMeasurement::hasFiniteLine() const
{
    return coefficients.size() >= 2 && std::isfinite(coefficients[0]) && std::isfinite(coefficients[1]);
}

void ClickDistaceMeasurement::setLinePoints(const QPointF& p1, const QPointF& p2)
{
    const bool finite =
        std::isfinite(p1.x()) && std::isfinite(p1.y()) && std::isfinite(p2.x()) && std::isfinite(p2.y());
    if (!finite || p1 == p2) {
        line->setVisible(false);
        return;
    }
    line->point1->setCoords(p1);
    line->point2->setCoords(p2);
    line->setVisible(true);
}

CurvePointRef ClickDistaceMeasurement::markerPoint() const
{
    return curvePointRef(parentPlot->selectionMarkerCurve(), parentPlot->selectionMarkerIndex());
}

void ClickDistaceMeasurement::takeMarkerPoint(CurvePointRef* ref, bool* taken)
{
    *ref = markerPoint();
    *taken = true;
}

void ClickDistaceMeasurement::finishByClick()
{
    recalculate();
    finish();
    emit measumentFinished();
}
