#include "reperpoint.h"

#include "plotwidget.h"

#include <constants.h>

namespace
{

const int kTracerSize = 7;

void applyLook(QCPItemTracer* tracer, bool highlighted)
{
    tracer->setStyle(highlighted ? QCPItemTracer::tsCircle : QCPItemTracer::tsPlus);
    tracer->setPen(highlighted ? greenPen : magentaDashPen);
    tracer->setBrush(QBrush(highlighted ? Qt::green : Qt::red, Qt::SolidPattern));
    tracer->setSize(kTracerSize);
}

} // namespace

ReperPoint::ReperPoint(PlotWidget* plot, Measurement* owner) : owner(owner), parentPlot(plot)
{
    // Made on "overlay" directly: moving it there afterwards searches the whole "main" layer.
    QCPLayer* const previousLayer = plot->currentLayer();
    plot->setCurrentLayer(QStringLiteral("overlay"));
    tracer = new QCPItemTracer(plot);
    plot->setCurrentLayer(previousLayer);
    applyLook(tracer, false);
    tracer->setLayer(QStringLiteral("overlay"));
    tracer->setVisible(false);
    // A free tracer (no graph): its position is a plain plot coordinate.
    tracer->position->setType(QCPItemPosition::ptPlotCoords);

    // Not a legend entry: legend items are made and re-laid for every curve, which made placing
    // and deleting the thousands of points of a drawing take minutes.
    const bool autoLegend = plot->autoAddPlottableToLegend();
    plot->setAutoAddPlottableToLegend(false);
    pointCurve = new QCPCurve(plot->xAxis, plot->yAxis);
    plot->setAutoAddPlottableToLegend(autoLegend);
    // The curve stays out of drawing and of the plot's hit tests until it is made selectable:
    // a drawing places thousands of these, and each visible one costs every replot.
    pointCurve->setSelectable(QCP::stNone);
    pointCurve->setVisible(false);
}

ReperPoint::~ReperPoint()
{
    if (!parentPlot)
        return;
    if (tracer && parentPlot->hasItem(tracer))
        parentPlot->removeItem(tracer);
    if (pointCurve && parentPlot->hasPlottable(pointCurve))
        parentPlot->removePlottable(pointCurve);
}

void ReperPoint::setPosition(QPointF pos)
{
    tracer->position->setCoords(pos);
    if (!pointCurve->data()->isEmpty())
        pointCurve->data()->clear();
    pointCurve->addData(pos.x(), pos.y());
}

QPointF ReperPoint::position() const
{
    return tracer->position->coords();
}

bool ReperPoint::setHighlighted(bool on)
{
    const bool was = isHighlighted();
    if (was != on)
        applyLook(tracer, on);
    return was;
}

bool ReperPoint::isHighlighted() const
{
    return tracer->style() == QCPItemTracer::tsCircle;
}

void ReperPoint::setVisible(bool visible)
{
    tracer->setVisible(visible);
}

bool ReperPoint::isVisible() const
{
    return tracer->visible();
}

void ReperPoint::enableSelection()
{
    pointCurve->setSelectable(QCP::stWhole);
    pointCurve->setVisible(true);
}

void ReperPoint::disableSelection()
{
    pointCurve->setSelectable(QCP::stNone);
    pointCurve->setVisible(false);
}
