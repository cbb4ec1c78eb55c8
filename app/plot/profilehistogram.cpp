/*
 * Turns a profile's heights into histogram bins, bearing-ratio levels and a chosen ratio point
 * over the visible range [lo, hi].
 */
#include "profilehistogram.h"

#include <limits>

namespace ProfileHistogram
{

int binCount(int density)
{
    // Integer division: density 30 gives 3 bins, and 0 or 101 gives 0, which makes histogram fail.
    return density >= 1 && density <= 100 ? 100 / density : 0;
}

bool histogram(const QVector<double>& heights, double lo, double hi, int density, QVector<double>& keys,
               QVector<double>& percents, double& binWidth)
{
    const double range = hi - lo;
    const double w = density / 100.0 * range;
    const int bins = binCount(density);
    // !(w > 0) also rejects a NaN or reversed range (hi < lo).
    if (w == 0 || !(w > 0) || bins <= 0)
        return false;
    QVector<double> counts(bins, 0.0);
    for (double y : heights) {
        if (!(y > lo && y < hi))
            continue;
        int b = int((y - lo) / w);
        // With density 30 over a range of 100, w is 30 and there are 3 bins. A height of 95 gives
        // b = 3, clamped to 2, so the last bin spans 60 to 100.
        if (b >= bins)
            b = bins - 1;
        counts[b] += 1;
    }
    const int n = heights.size();
    keys.resize(bins);
    percents.resize(bins);
    for (int i = 0; i < bins; ++i) {
        keys[i] = lo + w / 2 + i * w;
        // n counts every height, including those outside (lo, hi), so the percents may sum to less
        // than 100.
        percents[i] = n > 0 ? counts.at(i) / n * 100.0 : 0.0;
    }
    binWidth = w;
    return true;
}

QVector<double> bearingLevels(double lo, double hi)
{
    QVector<double> levels(100);
    const double range = hi - lo;
    for (int j = 0; j < 100; ++j)
        levels[j] = lo + j * range / 100;
    return levels;
}

int nearestRatioPoint(const QVector<double>& levels, const QVector<double>& values, double r, double h)
{
    double bestHeight = std::numeric_limits<double>::max();
    double bestRatio = std::numeric_limits<double>::max();
    int chosen = -1;
    const int n = std::min(levels.size(), values.size());
    for (int i = 0; i < n; ++i) {
        const double dh = std::abs(h - levels.at(i));
        const double dr = std::abs(r - values.at(i));
        // Strict comparisons: on ties the earlier index stays chosen.
        if (dh < bestHeight && dr < bestRatio) {
            bestHeight = dh;
            bestRatio = dr;
            chosen = i;
        }
    }
    return chosen;
}

} // namespace ProfileHistogram
