/*
 * Each reference point works in one of two modes, chosen by markIndex_. A point made one by one
 * (markIndex_ below 0) has its own tracer and one-point curve. A shared point (markIndex_ 0 or
 * more) is one mark of a PointMarks set and has neither. Every method branches on that index, so
 * both kinds answer the same calls. createShared starts a set and appendShared adds to an existing
 * one. The destructor gives up the point's mark or items, and removes a set's plottable once its
 * last mark is gone.
 */
#include "reperpoint.h"

#include "curveindex.h"
#include "plotwidget.h"
#include "pointmarks.h"

#include <constants.h>

namespace
{

// Used for both the tracer and the shared marks, so both kinds of point are drawn at the same
// size.
const int kTracerSize = 7;

// The tracer's style is the highlight state: isHighlighted reads tsCircle back as "on".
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
    // The previous layer is restored, so items the plot makes later land where they did before.
    plot->setCurrentLayer(previousLayer);
    applyLook(tracer, false);
    tracer->setLayer(QStringLiteral("overlay"));
    tracer->setVisible(false);
    // A free tracer (no graph): its position is a plain plot coordinate.
    tracer->position->setType(QCPItemPosition::ptPlotCoords);

    // Not a legend entry: legend items are made and re-laid for every curve, which made placing
    // and deleting the thousands of points of a drawing take minutes.
    const bool autoLegend = plot->autoAddPlottableToLegend();
    // The plot's own setting is restored, so other plottables still get legend entries as before.
    plot->setAutoAddPlottableToLegend(false);
    pointCurve = new QCPCurve(plot->xAxis, plot->yAxis);
    plot->setAutoAddPlottableToLegend(autoLegend);
    // The curve stays out of drawing and of the plot's hit tests until it is made selectable:
    // a drawing places thousands of these, and each visible one costs every replot.
    pointCurve->setSelectable(QCP::stNone);
    pointCurve->setVisible(false);
}

// A shared point has no tracer or curve, so tracerItem() is null and curve() gives the set.
ReperPoint::ReperPoint(PlotWidget* plot, Measurement* owner, PointMarks* marks, int index)
    : owner(owner), parentPlot(plot), marks(marks), markIndex_(index)
{
}

QList<ReperPoint*> ReperPoint::createShared(PlotWidget* plot, Measurement* owner,
                                            const QVector<QPointF>& positions)
{
    QList<ReperPoint*> points;
    // A null plot or no positions gives an empty list and makes no set.
    if (!plot || positions.isEmpty())
        return points;
    auto* set = new PointMarks(plot);
    set->setMarkPen(magentaDashPen);
    set->setHighlightPen(greenPen);
    set->setHighlightBrush(QBrush(Qt::green, Qt::SolidPattern));
    set->setMarkSize(kTracerSize);
    // The new marks take consecutive indices from first. For example, three positions added to an
    // empty set give indices 0, 1 and 2.
    const int first = set->addMarks(positions);
    points.reserve(positions.size());
    for (int i = 0; i < positions.size(); ++i)
        points.append(new ReperPoint(plot, owner, set, first + i));
    return points;
}

QList<ReperPoint*> ReperPoint::appendShared(ReperPoint* sibling, const QVector<QPointF>& positions)
{
    QList<ReperPoint*> points;
    // This is refused for a sibling that is not shared, and for one whose set is gone (the
    // QPointer is then null).
    if (!sibling || sibling->markIndex_ < 0 || !sibling->marks || positions.isEmpty())
        return points;
    PointMarks* set = sibling->marks.data();
    const int first = set->addMarks(positions);
    points.reserve(positions.size());
    for (int i = 0; i < positions.size(); ++i)
        points.append(new ReperPoint(sibling->parentPlot, sibling->owner, set, first + i));
    return points;
}

QCPCurve* ReperPoint::curve() const
{
    // A shared point hands out its set as the curve, and markIndex() names its data point in it.
    return markIndex_ >= 0 ? marks.data() : pointCurve;
}

ReperPoint::~ReperPoint()
{
    // After forgetPlot the plot has already deleted the items, so nothing is removed.
    if (!parentPlot)
        return;
    if (markIndex_ >= 0) {
        if (!marks)
            return;
        marks->removeMark(markIndex_);
        // The plottable is removed only while the plot still holds it.
        if (marks->markCount() == 0 && parentPlot->hasPlottable(marks.data()))
            parentPlot->removePlottable(marks.data());
        return;
    }
    if (tracer && parentPlot->hasItem(tracer))
        parentPlot->removeItem(tracer);
    if (pointCurve && parentPlot->hasPlottable(pointCurve))
        parentPlot->removePlottable(pointCurve);
}

void ReperPoint::setPosition(QPointF pos)
{
    if (markIndex_ >= 0) {
        if (marks)
            marks->setPosition(markIndex_, pos);
        return;
    }
    tracer->position->setCoords(pos);
    // Clearing first keeps the curve at exactly one point at index 0, which is what markIndex()
    // reports.
    if (!pointCurve->data()->isEmpty())
        pointCurve->data()->clear();
    pointCurve->addData(pos.x(), pos.y());
    markPointsChanged(pointCurve);
}

QPointF ReperPoint::position() const
{
    // If the set is gone, the point reads as the origin.
    if (markIndex_ >= 0)
        return marks ? marks->position(markIndex_) : QPointF();
    return tracer->position->coords();
}

bool ReperPoint::setHighlighted(bool on)
{
    const bool was = isHighlighted();
    // The look changes only on a real change. The previous state is returned so the controller can
    // tell whether anything needs a replot.
    if (was != on) {
        if (markIndex_ < 0)
            applyLook(tracer, on);
        else if (marks)
            marks->setHighlighted(markIndex_, on);
    }
    return was;
}

bool ReperPoint::isHighlighted() const
{
    if (markIndex_ >= 0)
        return marks && marks->isHighlighted(markIndex_);
    return tracer->style() == QCPItemTracer::tsCircle;
}

void ReperPoint::setVisible(bool visible)
{
    if (markIndex_ >= 0) {
        if (marks)
            marks->setShown(markIndex_, visible);
        return;
    }
    tracer->setVisible(visible);
}

bool ReperPoint::isVisible() const
{
    if (markIndex_ >= 0)
        return marks && marks->isShown(markIndex_);
    return tracer->visible();
}

void ReperPoint::enableSelection()
{
    // Selectability is a property of the set, so this applies to every mark in it.
    if (markIndex_ >= 0) {
        // The marks are picked one by one: the selection is the point's index.
        if (marks)
            marks->setSelectable(QCP::stSingleData);
        return;
    }
    pointCurve->setSelectable(QCP::stWhole);
    // The curve was hidden at construction to stay out of hit tests and drawing, so selection has
    // to show it as well.
    pointCurve->setVisible(true);
}

void ReperPoint::disableSelection()
{
    if (markIndex_ >= 0) {
        if (marks)
            marks->setSelectable(QCP::stNone);
        return;
    }
    pointCurve->setSelectable(QCP::stNone);
    pointCurve->setVisible(false);
}
