/*
 * Measures circularity over several stretches. Once each of the segmentCount steps has a curve,
 * each step's range becomes a run and one circle is fitted through all the runs. The spread of the
 * radial deviations becomes the result. The band's anchors span the union of the steps that lie on
 * the first step's curve. The filtered subclass differs only in the flag and its start log line.
 */
#include "radiusdisplacementbytwosegment.h"

#include "circledeviation.h"
#include "curvepoints.h"
#include "emeasurements.h"

#include <algorithm>

RadiusDisplacementErrorMeasurementByTwoSegment::RadiusDisplacementErrorMeasurementByTwoSegment(
    PlotWidget* plot, int curveCount, int segmentCount)
    : RadiusDisplacementErrorMeasurementByTwoSegment(plot, curveCount, segmentCount, false,
                                                     "RadiusDisplacementErrorMeasurementByTwoSegment start")
{
}

RadiusDisplacementErrorMeasurementByTwoSegment::RadiusDisplacementErrorMeasurementByTwoSegment(
    PlotWidget* plot, int curveCount, int segmentCount, bool filtered, const char* startLine)
    : ErrorMeasurement(M_RDE, plot, measurementTypeName(M_RDE_BY_TWO_SEGMENT), curveCount, segmentCount),
      filtered(filtered)
{
    finishConstruction(startLine, true);
}

void RadiusDisplacementErrorMeasurementByTwoSegment::recalculate()
{
    // A step without a curve, or a record count other than segmentCount, only prompts to continue
    // and leaves the shown result as it was.
    if (!allStepsSelected() || selectionCount() != segmentCount) {
        emit statusText(QStringLiteral("Продолжите выделения"));
        return;
    }
    // Each run is read from its own curve; the gaps and the band belong to the first run's curve.
    QVector<CurveRun> runs;
    for (int i = 0; i < selectionCount(); ++i) {
        const CurveRange r = stepRange(i);
        runs.append({r.first, r.last, r.curve});
    }
    QPointF centre;
    double radius = 0.0;
    if (!fitCircle(runs, &centre, &radius))
        return;
    DeviationSeries series = segmentRadialDeviations(runs, centre, radius);
    if (filtered)
        filterSeries(series);
    double spread = 0.0;
    if (deviationSpread(series.ds, &spread))
        setResult(spread);

    const SelectionStep* first = selection(0);
    qint64 begin = first->begin;
    qint64 end = first->end;
    // Steps on other curves are skipped; for example, steps 10..40 and 70..95 on the first curve
    // widen the span to 10..95.
    for (int i = 1; i < selectionCount(); ++i) {
        const SelectionStep* s = selection(i);
        if (s->plottable != first->plottable)
            continue;
        begin = std::min(begin, s->begin);
        end = std::max(end, s->end);
    }
    // end is exclusive, hence end − 1 as the last point.
    const double height = updateAnchors(qobject_cast<QCPCurve*>(first->plottable), begin, end - 1);
    showDeviations(series.xs, series.ds, height);
    showCircle(centre, radius);
}

RDEMFiterByTwoSegment::RDEMFiterByTwoSegment(PlotWidget* plot, int curveCount, int segmentCount)
    : RadiusDisplacementErrorMeasurementByTwoSegment(plot, curveCount, segmentCount, true,
                                                     "RDEMFiterByTwoSegment start")
{
}
