#include "contourgeometry.h"

#include <cmath>
#include <deque>
#include <limits>

QVector<double> spreadEqualX(const QVector<double>& x)
{
    QVector<double> out = x;
    const int n = x.size();
    int start = 0;
    while (start < n) {
        int end = start + 1;
        while (end < n && x[end] == x[start])
            ++end;
        if (end < n) {
            const int k = end - start;
            const double v = x[start];
            const double step = x[end] - v;
            for (int i = 1; i < k; ++i)
                out[start + i] = v + i * step / k;
        }
        start = end;
    }
    return out;
}

QVector<double> tipCircleEnvelope(const QVector<double>& x, const QVector<double>& y, double r,
                                  bool pressingDown)
{
    const int n = x.size();
    const int m = qMin(n, y.size());
    QVector<double> out(n, 0.0);
    // A radius is a length: a negative value from a damaged settings file counts by its size.
    r = std::fabs(r);
    const double half = r / 2.0;
    const double r2 = r * r;
    std::deque<int> window;
    int next = 0; // first index not yet added to the window
    for (int i = 0; i < m; ++i) {
        const double lower = x[i] - half;
        const double upper = x[i] + half;
        while (!window.empty() && x[window.front()] < lower)
            window.pop_front();
        while (next < m && x[next] <= upper)
            window.push_back(next++);
        const double start =
            pressingDown ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
        double best = start;
        for (int j : window) {
            const double dx = x[i] - x[j];
            const double s = std::sqrt(r2 - dx * dx);
            if (std::isnan(s))
                continue;
            if (pressingDown)
                best = std::min(best, y[j] - s);
            else
                best = std::max(best, y[j] + s);
        }
        // Only a damaged path or radius (NaN) leaves no term; keep its height then.
        out[i] = best == start ? y[i] : best;
    }
    return out;
}
