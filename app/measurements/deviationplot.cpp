#include "deviationplot.h"

#include "plotwidget.h"
#include "ticksscale.h"
#include "tracecurve.h"

#include <constants.h>
#include <settings.h>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace
{
// Pixels between the band's right edge and its scale labels.
constexpr double kScaleLabelOffset = 6.0;
} // namespace

DeviationPlot::DeviationPlot(PlotWidget* plot) : plot(plot)
{
    if (!plot)
        return;
    // A trace curve draws long series reduced to the visible pixel columns.
    deviationCurve = new TraceCurve(plot->xAxis, plot->yAxis);
    deviationCurve->setSelectable(QCP::stNone);
    deviationCurve->setAntialiased(false);
    applyCurvePen();
    startGuide = new QCPItemLine(plot);
    endGuide = new QCPItemLine(plot);
    for (QCPItemLine* guide : {startGuide, endGuide}) {
        guide->setPen(blackPen);
        guide->setLayer(QStringLiteral("background"));
        guide->setSelectable(false);
    }
    layoutConnection = QObject::connect(plot, &QCustomPlot::afterLayout, plot, [this] { thinLabels(); });
}

DeviationPlot::~DeviationPlot()
{
    QObject::disconnect(layoutConnection);
    if (!plot)
        return;
    removeTicks();
    if (plot->hasItem(startGuide))
        plot->removeItem(startGuide);
    if (plot->hasItem(endGuide))
        plot->removeItem(endGuide);
    if (deviationCurve && plot->hasPlottable(deviationCurve))
        plot->removePlottable(deviationCurve);
}

void DeviationPlot::setHighlighted(bool on)
{
    if (!plot)
        return;
    startGuide->setPen(on ? greenPen : blackPen);
    endGuide->setPen(on ? greenPen : blackPen);
}

void DeviationPlot::setAnchors(QPointF bs, QPointF be, QPointF cs, QPointF ce)
{
    baseStart = bs;
    baseEnd = be;
    curveStart = cs;
    curveEnd = ce;
    if (!plot)
        return;
    startGuide->start->setCoords(curveStart);
    startGuide->end->setCoords(baseStart);
    endGuide->start->setCoords(curveEnd);
    endGuide->end->setCoords(baseEnd);
    startGuide->setVisible(true);
    endGuide->setVisible(true);
}

void DeviationPlot::setCurve(const QVector<double>& xs, const QVector<double>& ys)
{
    if (!plot)
        return;
    const int n = std::min(xs.size(), ys.size());
    QVector<QCPCurveData> data(n);
    for (int i = 0; i < n; ++i)
        data[i] = QCPCurveData(i, xs[i], ys[i]);
    deviationCurve->data()->set(data, true);
}

void DeviationPlot::clearBand()
{
    if (!plot)
        return;
    deviationCurve->data()->clear();
    removeTicks();
}

void DeviationPlot::clear()
{
    if (!plot)
        return;
    clearBand();
    startGuide->setVisible(false);
    endGuide->setVisible(false);
}

void DeviationPlot::drawDeviationScale(double low, double high, double height, const QString& unit)
{
    if (!plot)
        return;
    removeTicks();
    const TickScale scale = tickScale(low, high);
    const double range = high - low;
    for (int i = 0; i < scale.ticks.size(); ++i) {
        const double g = scale.ticks[i];
        const double y = (g - low) / range * height + baseEnd.y();
        auto* line = new QCPItemLine(plot);
        line->setSelectable(false);
        line->start->setCoords(baseEnd.x(), y);
        line->end->setCoords(baseEnd.x() - 0.02 * height, y);
        tickLines.append(line);

        // Left-aligned a few pixels right of the band's edge, so neither the guide line nor the
        // tick runs through the digits (a line through the point reads "0|25").
        auto* label = new QCPItemText(plot);
        label->setSelectable(false);
        label->setLayer(QStringLiteral("overlay"));
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->position->setType(QCPItemPosition::ptAbsolute);
        label->position->setParentAnchor(line->start);
        label->position->setCoords(kScaleLabelOffset, 0.0);
        QString text = tickLabel(g, scale.step);
        if (i == scale.ticks.size() - 1 && !unit.isEmpty())
            text += QStringLiteral("\n") + unit;
        label->setText(text);
        tickLabels.append(label);
    }
    tickValues = scale.ticks;
    thinLabels();
    applyCurvePen();
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void DeviationPlot::thinLabels()
{
    if (!plot || tickLabels.isEmpty() || tickLabels.size() != tickValues.size() ||
        tickLines.size() != tickLabels.size())
        return;
    const QCPAxis* y = plot->yAxis;
    double spacing = 0.0;
    if (tickLabels.size() > 1)
        spacing = std::abs(y->coordToPixel(tickLines.at(1)->start->coords().y()) -
                           y->coordToPixel(tickLines.at(0)->start->coords().y()));
    int lines = 1;
    for (QCPItemText* label : qAsConst(tickLabels))
        lines = std::max(lines, label->text().count(QLatin1Char('\n')) + 1);
    const double height = QFontMetricsF(tickLabels.first()->font()).height() * lines;
    const QVector<bool> shown = shownTickLabels(tickValues, spacing, height);
    for (int i = 0; i < tickLabels.size(); ++i)
        tickLabels.at(i)->setVisible(shown.at(i));
}

void DeviationPlot::removeTicks()
{
    // The labels hang on their ticks: they go first.
    for (QCPItemText* label : qAsConst(tickLabels))
        if (plot->hasItem(label))
            plot->removeItem(label);
    for (QCPItemLine* line : qAsConst(tickLines))
        if (plot->hasItem(line))
            plot->removeItem(line);
    tickLines.clear();
    tickLabels.clear();
    tickValues.clear();
}

void DeviationPlot::applyCurvePen()
{
    deviationCurve->setPen(QPen(QBrush(QColor(Settings::instance().visual_objects_color)), 1, Qt::SolidLine,
                                Qt::SquareCap, Qt::BevelJoin));
}
