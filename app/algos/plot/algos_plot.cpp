/*
 * Adapts the sampling-length, circle-fit and moving-average routines to ranges of plot curve
 * points, reading key as x and value as y. Window counting and layout come from windowLayout and
 * samplingLengthCountOfSpan, and every circle fit goes through hyperCircleFitOfRanges, so these
 * functions only supply point access and range handling. subtractMovingAverage does its own work
 * in one forward sweep over the range.
 */
#include "algos_plot.h"

#include "circlefit.h"
#include "windows.h"

#include <algorithm>
#include <cmath>

namespace Algos
{

int samplingLengthCount(const QCPCurveData& first, const QCPCurveData& last, double cutoff)
{
    // The count depends only on the key distance between the two given points, so here last is a
    // real point and not one past the end.
    return samplingLengthCountOfSpan(last.key - first.key, cutoff);
}

std::vector<std::vector<const QCPCurveData*>> splitBySamplingLength(const QCPCurveData* first,
                                                                    const QCPCurveData* last, double cutoff)
{
    std::vector<std::vector<const QCPCurveData*>> windows;
    if (first == nullptr || last <= first)
        return windows;
    const double x0 = first->key;
    // The span ends at last - 1 because the range is half-open.
    const WindowLayout layout = windowLayout((last - 1)->key - x0, cutoff);
    const int k = layout.k;
    const double gap = layout.gap;
    windows.resize(k);
    for (const QCPCurveData* p = first; p != last; ++p) {
        double start = x0;
        // Window j starts at x0 + j·(cutoff + gap); with cutoff 1 and gap 0.25 the starts are x0,
        // x0 + 1.25 and x0 + 2.5, and a point on a shared boundary joins the earlier window.
        for (int j = 0; j < k; ++j, start += cutoff + gap)
            if (start <= p->key && p->key <= start + cutoff) {
                windows[j].push_back(p);
                break;
            }
    }
    return windows;
}

void hyperCircleFit(const QVector<const QCPCurveData*>& starts, const QVector<const QCPCurveData*>& ends,
                    double* centre, double* radius)
{
    hyperCircleFitOfRanges(
        starts, ends,
        [](const QCPCurveData& p, double& x, double& y) {
            x = p.key;
            y = p.value;
        },
        centre, radius);
}

void circleFit(const QCPCurveData* first, const QCPCurveData* last, double* centre, double* radius)
{
    hyperCircleFit(QVector<const QCPCurveData*>{first}, QVector<const QCPCurveData*>{last}, centre, radius);
}

void circleFit(const QCPCurveData* first1, const QCPCurveData* last1, const QCPCurveData* first2,
               const QCPCurveData* last2, double* centre, double* radius)
{
    // The two arcs are fitted as one point set, not as two separate circles.
    hyperCircleFit(QVector<const QCPCurveData*>{first1, first2}, QVector<const QCPCurveData*>{last1, last2},
                   centre, radius);
}

TraceData subtractMovingAverage(const QCPCurveData* first, const QCPCurveData* last, double scale,
                                double width)
{
    TraceData result(2);
    if (first == nullptr || last <= first)
        return result;
    const int n = int(last - first);
    // W is the full window width in key units, and each side reaches W/2 from the centre.
    const double W = width / scale;
    result[0].resize(n);
    result[1].resize(n);
    // Prefix sums of the values give each window's mean in constant time.
    std::vector<double> prefix(n + 1, 0.0);
    for (int i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + first[i].value;
    int lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        const double x = first[i].key;
        // Because keys increase, lo and hi only move forward, which keeps the whole sweep linear.
        while (lo < i && x - first[lo].key > W / 2)
            ++lo;
        // hi can never lie left of the centre point.
        if (hi < i)
            hi = i;
        while (hi + 1 < n && first[hi + 1].key - x <= W / 2)
            ++hi;
        // Narrow near the ends to the same number of points on each side of the centre.
        const int side = std::min(i - lo, hi - i);
        const int a = i - side;
        const int b = i + side;
        result[0][i] = x;
        // Near an end the side shrinks to zero, so the first point's mean is its own value and its
        // result is 0.
        result[1][i] = first[i].value - (prefix[b + 1] - prefix[a]) / double(b - a + 1);
    }
    return result;
}

} // namespace Algos
