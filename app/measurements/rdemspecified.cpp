#include "rdemspecified.h"

#include "circledeviation.h"
#include "curvepoints.h"
#include "emeasurements.h"
#include "plotwidget.h"

#include <algorithm>
#include <cmath>

RDEMSpecified::RDEMSpecified(PlotWidget* plot, int curveCount, double radius)
    : ErrorMeasurement(M_RDE, plot, measurementTypeName(M_RDE_SPECIFIED), curveCount, 1), givenRadius(radius)
{
    finishConstruction("RDEMSpecified start", true);
    // The release that fixes the stretch (handled first by the base) ends a quick search with
    // the full one, so the value from then on is the exact one.
    if (parentPlot)
        addConnection(connect(parentPlot, &QCustomPlot::mouseRelease, this, [this] {
            if (searchIsQuick && isSelectionFrozen()) {
                recalculate();
                parentPlot->replot(QCustomPlot::rpRefreshHint);
                // The exact value replaces the quick one in every view.
                emit measumentChanged();
            }
        }));
}

void RDEMSpecified::applySettings()
{
    // The radius is in the unit shown until now.
    givenRadius *= displayUnit.factorTo(DisplayUnit::current());
    ErrorMeasurement::applySettings();
}

void RDEMSpecified::recalculate()
{
    applySettings();
    const SelectionStep* step = selection(0);
    if (!step || !step->plottable)
        return;
    const CurveRange run = curveRange(*step);
    if (run.isEmpty() || !std::isfinite(givenRadius))
        return;
    const double r = givenRadius;
    QVector<QPointF> points;
    points.reserve(run.size());
    for (const QCPCurveData* p = run.first; p < run.last; ++p)
        points.append(QPointF(p->key, p->value));
    QPointF centre = searchedCentre;
    // While a long stretch is being dragged (not yet fixed), each change of it gets a short
    // search from the last centre; the full search runs once the stretch is fixed.
    const bool dragging = !isSelectionFrozen();
    const bool changed = points != searchedPoints || r != searchedRadius;
    if (dragging && changed && hasSearched && r == searchedRadius && points.size() >= kQuickSearchPoints) {
        // The short search runs over an even sample of about kQuickSearchPoints of the points;
        // the seating below looks at all of them.
        const int stride = std::max(1, int(points.size()) / kQuickSearchPoints);
        QVector<QCPCurveData> sample;
        sample.reserve(int(points.size()) / stride + 1);
        for (const QCPCurveData* p = run.first; p < run.last; p += stride)
            sample.append(*p);
        centre = fittedCentre;
        refineCentreToRadius(sample.constBegin(), sample.constEnd(), centre, r);
        fittedCentre = centre;
        seatCircle(run.first, run.last, centre, r);
        searchedPoints = std::move(points);
        searchedCentre = centre;
        searchIsQuick = true;
    } else if (changed || (searchIsQuick && !dragging)) {
        double fittedRadius = 0.0;
        if (!fitCircle({{run.first, run.last, run.curve}}, &centre, &fittedRadius)) {
            // Collinear points have no fitted centre: start the search from their middle.
            double sx = 0, sy = 0;
            for (const QPointF& p : qAsConst(points)) {
                sx += p.x();
                sy += p.y();
            }
            centre = QPointF(sx / points.size(), sy / points.size());
        }
        fitCentreToRadius(run.first, run.last, centre, r);
        fittedCentre = centre;
        seatCircle(run.first, run.last, centre, r);
        searchedPoints = std::move(points);
        searchedRadius = r;
        searchedCentre = centre;
        hasSearched = true;
        searchIsQuick = false;
    }
    const double height = updateAnchors(run.curve, step->begin, step->end - 1);
    const DeviationSeries series = radialDeviations(run.first, run.last, centre, r);
    double spread = 0.0;
    if (!deviationSpread(series.ds, &spread))
        return;
    setResult(spread);
    showCircle(centre, r);
    showDeviations(series.xs, series.ds, height);
}
