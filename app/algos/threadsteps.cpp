/*
 * Finds thread pitch steps from the upward crossings of a profile through a line, and takes a
 * sliding moving average off a profile.
 */
#include "threadsteps.h"

#include <algorithm>
#include <cmath>

namespace Algos
{

void threadSteps(const TraceData& profile, const RMS& line, double pitch, double& meanStep,
                 QVector<ThreadStep>& steps)
{
    steps.clear();
    QVector<QPointF> crossings;
    if (profile.size() >= 2) {
        const QVector<double>& x = profile[0];
        const QVector<double>& y = profile[1];
        const int n = std::min(x.size(), y.size());
        if (n > 0) {
            // Setting above from a >= test keeps point 0 from ever being a crossing. After that, a
            // point is a crossing when it is strictly above the line after a point that was not,
            // and that point itself is stored.
            bool above = y[0] >= line.evaluate(x[0]);
            for (int i = 0; i < n; ++i) {
                const bool over = y[i] > line.evaluate(x[i]);
                if (above) {
                    above = over;
                } else if (over) {
                    crossings << QPointF(x[i], y[i]);
                    above = true;
                }
            }
        }
    }
    double sum = 0;
    for (int k = 1; k < crossings.size(); ++k) {
        ThreadStep step;
        step.length = crossings[k].x() - crossings[k - 1].x();
        step.end = crossings[k];
        step.start = crossings[k - 1];
        // One pass is enough: whether a step deviates does not depend on the others.
        if (!(std::abs(step.length - pitch) > 0.1 * pitch)) {
            steps << step;
            sum += step.length;
        }
    }
    // When no step is kept this is 0 / 0, which is NaN.
    meanStep = sum / double(steps.size());
}

TraceData subtractMovingAverage(const TraceData& profile, double scale, double halfWidth)
{
    if (profile.size() < 2)
        return {};
    const QVector<double>& x = profile[0];
    const QVector<double>& y = profile[1];
    const int n = std::min(x.size(), y.size());
    const double W = halfWidth / scale;
    TraceData result(2);
    result[0] = x.mid(0, n);
    result[1].resize(n);
    int lo = 0, hi = 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        // lo and hi bound [lo, hi), the points with x in [x[i] − W, x[i] + W). Both only move
        // forward, so sum changes only by the points entering or leaving. Example with x 0, 1, 2,
        // 3 and W 1.5: point 1 averages points 0 to 2, and point 2 averages points 1 to 3.
        while (x[i] - x[lo] > W && lo < i) {
            // Only points already added to sum are taken off it.
            if (lo < hi)
                sum -= y[lo];
            ++lo;
        }
        if (hi <= lo) {
            // The window has emptied (a width of 0 or less): start it again at lo.
            hi = lo;
            sum = 0;
        }
        while (hi < n && x[hi] - x[i] < W) {
            sum += y[hi];
            ++hi;
        }
        // An empty window (a width of 0 or less) has no average.
        result[1][i] = y[i] - (hi > lo ? sum / double(hi - lo) : std::nan(""));
    }
    return result;
}

} // namespace Algos
