/*
 * Sliding-window median with the heights padded from inside both ends, so that every output sample
 * sees a full window.
 */
#include "filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Algos
{

void medianFilter(int window, TraceData& profile)
{
    if (window < 1 || profile.size() < 2)
        return;
    QVector<double>& y = profile[1];
    const int n = y.size();
    if (window > n)
        return;
    const int c = window / 2;
    std::vector<double> padded;
    padded.reserve(n + 2 * c);
    // Pads c values on each side from just inside the ends; e.g. 1, 5, 2, 9 with window 3 becomes
    // 5, 1, 5, 2, 9, 9 and filters to 5, 2, 5, 9.
    for (int i = 1; i <= c; ++i)
        padded.push_back(y[i]);
    for (int i = 0; i < n; ++i)
        padded.push_back(y[i]);
    for (int i = 1; i <= c; ++i)
        padded.push_back(y[n - i]);

    // NaN heights sort above every number so that the order stays strict and weak.
    const auto less = [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
    std::vector<double> buf(window);
    const int rank = window / 2;
    for (int i = 0; i < n; ++i) {
        std::copy(padded.begin() + i, padded.begin() + i + window, buf.begin());
        // Only the rank-th element needs placing, not a full sort.
        std::nth_element(buf.begin(), buf.begin() + rank, buf.end(), less);
        y[i] = buf[rank];
    }
}

} // namespace Algos
