#include "contourgeometry.h"

#include "parallelfor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

namespace
{

// The envelope's terms for point i over the rows [from, to]: the extremum of y_j ∓ √(r² − dx²),
// with the index of the last row that reaches it (-1: no term, only a NaN path gives none).
struct Term {
    double value;
    int row;
};

struct Envelope {
    const QVector<double>& x;
    const QVector<double>& y;
    double r2;
    bool down;
    std::vector<int> lo, next; // the window of each point: rows [lo, next)
    QVector<double>& out;

    Term best(int i, int from, int to) const
    {
        const double start =
            down ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
        Term t{start, -1};
        for (int j = from; j <= to; ++j) {
            const double dx = x[i] - x[j];
            const double s = std::sqrt(r2 - dx * dx);
            if (std::isnan(s))
                continue;
            const double v = down ? y[j] - s : y[j] + s;
            if (down ? v <= t.value : v >= t.value)
                t = {v, j};
        }
        return t;
    }

    void store(int i, const Term& t) { out[i] = t.row < 0 ? y[i] : t.value; }

    // Points [iL, iR], whose best rows lie in [optL, optR]. Along a path with non-decreasing x
    // the circle of a later row, once it is below (above) an earlier one, stays so for every
    // later point, so the last best row never moves back: each level of the halving looks at
    // every row about once.
    struct Part {
        int iL, iR, optL, optR;
    };

    // The halving's step for point mid of [iL, iR]: its extremum stored, its best row returned.
    int settle(int mid, int optL, int optR)
    {
        int from = std::max(lo[mid], optL);
        int to = std::min(next[mid] - 1, optR);
        if (from > to) { // only rounding at a near tie can get here: take the whole window
            from = lo[mid];
            to = next[mid] - 1;
        }
        const Term t = best(mid, from, to);
        store(mid, t);
        return t.row < 0 ? from : t.row;
    }

    // The first levels of the halving here, then its independent parts (disjoint points, each
    // with the rows the halving gives it) on several threads: every point gets the rows and
    // so the value of the one-thread halving.
    void solveInParallel(int m)
    {
        std::vector<Part> parts{{0, m - 1, 0, m - 1}};
        while (parts.size() < 256) {
            std::vector<Part> split;
            for (const Part& p : parts) {
                if (p.iL > p.iR)
                    continue;
                const int mid = p.iL + (p.iR - p.iL) / 2;
                const int opt = settle(mid, p.optL, p.optR);
                split.push_back({p.iL, mid - 1, p.optL, opt});
                split.push_back({mid + 1, p.iR, opt, p.optR});
            }
            if (split.empty())
                return;
            parts = std::move(split);
        }
        Algos::parallelFor(int(parts.size()), 1, [&](int begin, int end) {
            for (int k = begin; k < end; ++k)
                solve(parts[std::size_t(k)].iL, parts[std::size_t(k)].iR, parts[std::size_t(k)].optL,
                      parts[std::size_t(k)].optR);
        });
    }

    void solve(int iL, int iR, int optL, int optR)
    {
        while (iL <= iR) {
            const int mid = iL + (iR - iL) / 2;
            const int opt = settle(mid, optL, optR);
            // The shorter half recursively, the longer one in this loop.
            if (mid - iL < iR - mid) {
                solve(iL, mid - 1, optL, opt);
                iL = mid + 1;
                optL = opt;
            } else {
                solve(mid + 1, iR, opt, optR);
                iR = mid - 1;
                optR = opt;
            }
        }
    }
};

} // namespace

QVector<double> tipCircleEnvelope(const QVector<double>& x, const QVector<double>& y, double r,
                                  bool pressingDown)
{
    const int n = x.size();
    const int m = qMin(n, y.size());
    QVector<double> out(n, 0.0);
    // A radius is a length: a negative value from a damaged settings file counts by its size.
    r = std::fabs(r);
    const double half = r / 2.0;
    Envelope e{x,
               y,
               r * r,
               pressingDown,
               std::vector<int>(size_t(std::max(m, 0))),
               std::vector<int>(size_t(std::max(m, 0))),
               out};

    // Each point's window: the rows within ±r/2 of its x, found with two indices that only move
    // forward (the front leaves once below x − r/2, the back enters while at most x + r/2).
    bool ordered = std::isfinite(r);
    qint64 work = 0;
    int lo = 0, next = 0;
    for (int i = 0; i < m; ++i) {
        const double lower = x[i] - half;
        const double upper = x[i] + half;
        while (lo < next && x[lo] < lower)
            ++lo;
        while (next < m && x[next] <= upper)
            ++next;
        e.lo[size_t(i)] = lo;
        e.next[size_t(i)] = next;
        work += next - lo;
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || (i > 0 && !(x[i] >= x[i - 1])))
            ordered = false;
    }

    // Narrow windows (the usual trace) are cheapest taken whole. Wide ones (x stalling, a tiny
    // step) take O(n log n) along an ordered finite path; the result is the same extremum.
    if (!ordered || work <= 32 * qint64(m)) {
        // Each point's extremum is its own: the points are split over threads.
        Algos::parallelFor(m, 1 << 13, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                e.store(i, e.best(i, e.lo[size_t(i)], e.next[size_t(i)] - 1));
        });
    } else {
        e.solveInParallel(m);
    }
    return out;
}
