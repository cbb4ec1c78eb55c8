/*
 * Measures circularity of one stretch. The selected run gets a least-squares circle, and the
 * spread of the radial deviations from it is set as the result. The circle and the deviation band
 * are then drawn. The filtered subclass only passes true for the flag, together with its own start
 * log line.
 */
#include "rdemeasurement.h"

#include "circledeviation.h"
#include "curvepoints.h"
#include "emeasurements.h"

RDEMeasurement::RDEMeasurement(PlotWidget* plot, int curveCount)
    : RDEMeasurement(plot, curveCount, false, "RadiusDisplacementErrorMeasurement start")
{
}

RDEMeasurement::RDEMeasurement(PlotWidget* plot, int curveCount, bool filtered, const char* startLine)
    : ErrorMeasurement(M_RDE, plot, measurementTypeName(M_RDE), curveCount, 1), filtered(filtered)
{
    finishConstruction(startLine, true);
}

void RDEMeasurement::recalculate()
{
    const SelectionStep* step = selection(0);
    if (!step || !step->plottable)
        return;
    const CurveRange run = curveRange(*step);
    // An empty run, such as the 0..0 range from a click beside the curves, ends here and keeps the
    // last result.
    if (run.isEmpty())
        return;
    QPointF centre;
    double radius = 0.0;
    if (!fitCircle({{run.first, run.last, run.curve}}, &centre, &radius))
        return;
    // The anchors are set before drawing, and their height sizes the deviation band.
    const double height = updateAnchors(run.curve, step->begin, step->end - 1);
    DeviationSeries series = radialDeviations(run.first, run.last, centre, radius);
    if (filtered)
        filterSeries(series);
    double spread = 0.0;
    if (deviationSpread(series.ds, &spread))
        setResult(spread);
    showCircle(centre, radius);
    showDeviations(series.xs, series.ds, height);
}

RadiusDisplacementFilterErrorMeasurement::RadiusDisplacementFilterErrorMeasurement(PlotWidget* plot,
                                                                                   int curveCount)
    : RDEMeasurement(plot, curveCount, true, "RadiusDisplacementFilterErrorMeasurement start")
{
}
