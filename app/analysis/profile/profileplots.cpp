#include "profileplots.h"

#include "axisranges.h"
#include "constants.h"
#include "displayunit.h"
#include "plotwidget.h"
#include "suffixaxisticker.h"
#include "tracegraphsholder.h"

#include <QMouseEvent>

namespace ProfilePlots
{

void setUp(PlotWidget* profile, PlotWidget* histogram, PlotWidget* ratio)
{
    for (PlotWidget* p : {profile, histogram, ratio}) {
        p->setFont(plotFont);
        p->axisRect()->setupFullAxesBox(true);
        for (QCPAxis* a : p->axisRect()->axes())
            a->setTickLabelFont(plotFont);
    }
    profile->yAxis2->setVisible(false);
    histogram->yAxis->setVisible(false);
    histogram->yAxis2->setVisible(false);
    ratio->yAxis->setVisible(false);
    ratio->yAxis2->setTickLabels(true);
    for (QCPAxis* a : {profile->xAxis, profile->yAxis, profile->yAxis2, histogram->yAxis, histogram->yAxis2,
                       ratio->yAxis, ratio->yAxis2}) {
        a->setNumberFormat(QStringLiteral("f"));
        a->setNumberPrecision(3);
    }
    ratio->setCursor(Qt::CrossCursor);
    // The x labels of a narrow plot must not run into each other: fewer ticks as it narrows.
    for (PlotWidget* p : {profile, histogram, ratio})
        QObject::connect(p, &QCustomPlot::beforeReplot, p, [p] { fitTickCountToLength(p->xAxis); });
    // The side plots follow the profile plot's height range.
    QObject::connect(profile->yAxis, SIGNAL(rangeChanged(QCPRange)), histogram->yAxis,
                     SLOT(setRange(QCPRange)));
    QObject::connect(profile->yAxis, SIGNAL(rangeChanged(QCPRange)), ratio->yAxis, SLOT(setRange(QCPRange)));
}

void fitView(PlotWidget* profile)
{
    // A flat trace (or a single point) has no extent to fit: a micrometre on each side of it,
    // not whatever size the axis had before.
    const double micrometre = DisplayUnit::current().perMicrometre();
    for (QCPAxis* a : {profile->xAxis, profile->yAxis}) {
        bool found = false;
        const QCPRange data = shownDataRange(a, &found);
        if (!found) {
            // Nothing shown (an empty trace, every curve hidden): the axes of a plot without
            // data, not those of a trace shown before.
            a->setRange(QCPRange(0, 5)); // a new axis's range
            continue;
        }
        const QCPRange r = openedRange(data, micrometre);
        const double w = r.size();
        a->setRange(r.lower - 0.05 * w, r.upper + 0.05 * w);
    }
    profile->replot(QCustomPlot::rpRefreshHint);
}

void applyUnit(PlotWidget* profile, PlotWidget* histogram, PlotWidget* ratio, const Holders& holders,
               bool refresh)
{
    const DisplayUnit unit = DisplayUnit::current();
    setAxisLabelSuffix(profile->xAxis, unit.tickSuffix());
    setAxisLabelSuffix(profile->yAxis, unit.tickSuffix());
    setAxisLabelSuffix(histogram->xAxis, QStringLiteral("%"));
    setAxisLabelSuffix(ratio->xAxis, QStringLiteral("%"));
    for (TraceGraphsHolder* h : holders)
        h->setUnit(unit.holderCode(), refresh && h->unitFactor != unit.perMicrometre());
}

void updateSidePlots(PlotWidget* histogram, PlotWidget* ratio, const Holders& holders, bool rLine, bool rFit,
                     bool points)
{
    for (TraceGraphsHolder* h : holders) {
        if (h->isVisible())
            h->updateHistogram();
        h->updateData(rLine, rFit);
        h->setScatterMode(points);
    }
    // Percent axes stay inside 0 … 100 %; a bearing ratio always runs over the whole scale.
    fitPercentAxis(histogram->xAxis, 1.0);
    histogram->replot(QCustomPlot::rpRefreshHint);
    fitPercentAxis(ratio->xAxis, 100.0);
    ratio->replot(QCustomPlot::rpRefreshHint);
}

void setLevelAt(PlotWidget* profile, PlotWidget* ratio, const QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->pos();
    const double at = ratio->xAxis->pixelToCoord(pos.x());
    const double height = ratio->yAxis->pixelToCoord(pos.y());
    QCPAbstractPlottable* hit = ratio->plottableAt(pos, true);
    if (TraceGraphsHolder* holder = TraceGraphsHolder::fromPlottable(hit))
        holder->setLevelAt(at, height);
    profile->replot(QCustomPlot::rpRefreshHint);
}

} // namespace ProfilePlots
