/*
 * Holds the shared circle steps: a hyper circle fit over several curve runs at once, and the
 * median filtering of a deviation series in the current display unit.
 */
#include "circledeviation.h"

#include "algos_plot.h"

#include <settings.h>

#include <cmath>

bool fitCircle(const QVector<CurveRun>& runs, QPointF* centre, double* radius)
{
    QVector<const QCPCurveData*> starts, ends;
    for (const CurveRun& run : runs)
        if (run.first && run.last && run.first < run.last) {
            starts.append(run.first);
            ends.append(run.last);
        }
    if (starts.isEmpty())
        return false;
    double c[2] = {0, 0};
    double r = 0;
    Algos::hyperCircleFit(starts, ends, c, &r);
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(r))
        return false;
    *centre = QPointF(c[0], c[1]);
    *radius = r;
    return true;
}

void filterSeries(DeviationSeries& series)
{
    const double w = filterWindow(Settings::instance().axis_unit);
    series.ds = medianFilterDeviations(series.xs, series.ds, w);
    series.xs.resize(series.ds.size());
    // Each kept abscissa moves by one window width; with w = 0.5, an x of 2 is drawn at 2.5.
    for (double& x : series.xs)
        x += w;
}
