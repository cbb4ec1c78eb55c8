/*
 * Computes least-squares line moments and point extents over runs of curve points, and joins the
 * results of separate runs. A long run's line can thus come from the kept moments of its pieces.
 */
#include "linemoments.h"

#include <algorithm>
#include <cmath>

void LineMoments::join(const LineMoments& other)
{
    // Joining an empty set changes nothing, and joining into an empty set copies the other.
    if (other.n == 0)
        return;
    if (n == 0) {
        *this = other;
        return;
    }
    // Chan's update, for example: n = 2 with x̄ = 1 joined to n = 2 with x̄ = 3 gives dx = 2 and
    // weight = 1. sxx gains both pieces' sums plus 4, and x̄ moves by 2·2/4 to 2.
    const long double total = n + other.n;
    const long double dx = other.meanX - meanX;
    const long double dy = other.meanY - meanY;
    const long double weight = n * other.n / total;
    sxx += other.sxx + dx * dx * weight;
    sxy += other.sxy + dx * dy * weight;
    meanX += dx * other.n / total;
    meanY += dy * other.n / total;
    n = total;
}

void LineMoments::line(double* c0, double* c1) const
{
    // When sxx is 0 (one point, or every x the same), the slope and intercept come out not finite;
    // callers must check them.
    const long double slope = sxy / sxx;
    *c1 = double(slope);
    *c0 = double(meanY - slope * meanX);
}

LineMoments lineMoments(const QCPCurveData* first, const QCPCurveData* last)
{
    LineMoments m;
    if (first == nullptr || last == nullptr || !(first < last))
        return m;
    const long n = long(last - first);
    // Two passes: the means (from the first point, so points that share their x have exactly
    // that x as their mean), then the sums about them. Four sums side by side in each.
    constexpr int kLanes = 4;
    // Offsets from the first point keep the sums small. If every x equals the first, every offset
    // is exactly 0, so the mean is exactly that x and sxx is exactly 0.
    const double x0 = first->key;
    const double y0 = first->value;
    double su[kLanes] = {}, sv[kLanes] = {};
    long i = 0;
    // Four separate accumulators keep the additions independent. The n mod 4 leftover points go
    // into lane 0.
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) {
            su[k] += first[i + k].key - x0;
            sv[k] += first[i + k].value - y0;
        }
    for (; i < n; ++i) {
        su[0] += first[i].key - x0;
        sv[0] += first[i].value - y0;
    }
    // The lanes are always added in the same pairing, so the result depends only on the points.
    const double meanX = x0 + ((su[0] + su[1]) + (su[2] + su[3])) / double(n);
    const double meanY = y0 + ((sv[0] + sv[1]) + (sv[2] + sv[3])) / double(n);
    double sxx[kLanes] = {}, sxy[kLanes] = {};
    for (i = 0; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) {
            const double u = first[i + k].key - meanX;
            sxx[k] += u * u;
            sxy[k] += u * (first[i + k].value - meanY);
        }
    for (; i < n; ++i) {
        const double u = first[i].key - meanX;
        sxx[0] += u * u;
        sxy[0] += u * (first[i].value - meanY);
    }
    m.n = n;
    m.meanX = meanX;
    m.meanY = meanY;
    m.sxx = (sxx[0] + sxx[1]) + (sxx[2] + sxx[3]);
    m.sxy = (sxy[0] + sxy[1]) + (sxy[2] + sxy[3]);
    return m;
}

void PointExtent::join(const PointExtent& other)
{
    // Joined extents are finite only if both parts are; the lows, key bounds and magnitude combine
    // by min and max.
    finite = finite && other.finite;
    lowest = std::min(lowest, other.lowest);
    minKey = std::min(minKey, other.minKey);
    maxKey = std::max(maxKey, other.maxKey);
    magnitude = std::max(magnitude, other.magnitude);
}

PointExtent pointExtent(const QCPCurveData* first, const QCPCurveData* last)
{
    PointExtent e;
    // An empty or reversed range keeps the defaults: finite, with inverted key bounds. Joining it
    // into another extent changes nothing.
    if (first == nullptr || last == nullptr || !(first < last))
        return e;
    // x·0 is 0 for a finite x and NaN for any other: one NaN check for the whole run.
    double zero = 0.0;
    for (const QCPCurveData* p = first; p < last; ++p) {
        // x·0 is NaN for an infinite or NaN x, and NaN persists through the sum, so one comparison
        // at the end covers every coordinate.
        zero += p->key * 0.0 + p->value * 0.0;
        e.lowest = std::min(e.lowest, p->value);
        e.minKey = std::min(e.minKey, p->key);
        e.maxKey = std::max(e.maxKey, p->key);
        e.magnitude = std::max(e.magnitude, std::max(std::abs(p->key), std::abs(p->value)));
    }
    e.finite = zero == 0.0;
    return e;
}
