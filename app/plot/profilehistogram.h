#pragma once

#include <QVector>

#include <cmath>

// Height distribution and bearing ratio of a profile over a visible height range [lo, hi].
namespace ProfileHistogram
{

// Number of histogram bins for a bin width of `density` percent of the range: 100 / density
// in whole numbers (10 bins at 10 %, 3 at 30 %), so no bin is lost to rounding of the range.
// 0 for a density outside 1 to 100.
int binCount(int density);

// Histogram of `heights` over [lo, hi] with binCount(density) bins of width density % of the
// range. Only heights strictly between lo and hi are counted; the last bin also takes the band
// above binCount · width. keys are the bin centres, percents the counts in percent of ALL
// heights (0 when there are none). Returns false, leaving the outputs untouched, when the bin
// width is 0 (density 0 or an empty range) or no bin fits.
bool histogram(const QVector<double>& heights, double lo, double hi, int density, QVector<double>& keys,
               QVector<double>& percents, double& binWidth);

// The 100 levels lo + j·(hi − lo)/100, j = 0 … 99.
QVector<double> bearingLevels(double lo, double hi);

// Bearing ratio at each level: the summed |(vᵢ + vᵢ₊₁)(kᵢ₊₁ − kᵢ)/2| of the pairs of consecutive
// points whose first point lies strictly above the level, for i up to the third-last point,
// in percent of the largest of these sums (all 0 when every sum is 0). `keyAt(i)` and
// `heightAt(i)` give point i of n points. Runs in O(n + levels).
template <class KeyAt, class HeightAt>
QVector<double> bearingRatio(int n, KeyAt keyAt, HeightAt heightAt, const QVector<double>& levels)
{
    const int m = levels.size();
    QVector<double> bucket(m + 1, 0.0); // bucket[c]: areas of pairs above exactly c levels
    const double lo = m ? levels.first() : 0.0;
    const double step = m > 1 ? levels.at(1) - levels.at(0) : 0.0;
    for (int i = 0; i + 2 < n; ++i) {
        const double v = heightAt(i);
        if (!(m && v > lo))
            continue;
        // Levels below v: estimate from the spacing, then settle on the exact comparisons.
        int c = m;
        if (step > 0) {
            const double est = std::ceil((v - lo) / step);
            c = est >= m ? m : int(est);
            if (c < 0)
                c = 0;
        }
        while (c > 0 && !(levels.at(c - 1) < v))
            --c;
        while (c < m && levels.at(c) < v)
            ++c;
        const double k0 = keyAt(i), k1 = keyAt(i + 1), v1 = heightAt(i + 1);
        bucket[c] += std::abs((v + v1) * (k1 - k0) / 2.0);
    }
    QVector<double> areas(m, 0.0);
    double above = 0.0;
    for (int j = m - 1; j >= 0; --j) {
        above += bucket.at(j + 1);
        areas[j] = above;
    }
    double largest = 0.0;
    for (double a : areas)
        largest = std::max(largest, a);
    for (double& a : areas)
        a = largest > 0 ? a / largest * 100.0 : 0.0;
    return areas;
}

// Index of the ratio point (level, value) chosen for a click at ratio r and height h: a point
// replaces the choice when it is nearer both in height and in ratio; -1 without points.
int nearestRatioPoint(const QVector<double>& levels, const QVector<double>& values, double r, double h);

} // namespace ProfileHistogram
