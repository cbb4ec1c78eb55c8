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

// The envelope of a path whose x is not in order. Each point's window is still the run of rows
// [lo, next) the two forward indices give, but such a run may span the whole path while only
// the rows within r of the point's x give terms. The rows of the window are kept in a tree
// sorted by x, each node holding its lowest height; a node is opened only while it can hold a
// term below (or equal to) the best one found. Every bound is computed with the same rounded
// operations as the terms, from values no larger (the distance to the node's x span, its lowest
// height), so it never exceeds a term of the node: the result is the window's extremum exactly,
// with the last row on a tie as in the plain scan. Pressing up is pressing down on −y.
class UnorderedEnvelope
{
public:
    UnorderedEnvelope(const QVector<double>& x, const QVector<double>& y, double r2, bool down, int m)
        : m_x(x), m_r2(r2), m_sign(down ? 1.0 : -1.0)
    {
        // Rows that can never give a term stay out of the tree: a non-finite x (its distance
        // to any point is infinite or NaN) and a height that is NaN or that no comparison takes
        // (+∞ pressing down, −∞ pressing up).
        m_h.resize(size_t(m));
        m_position.assign(size_t(m), -1);
        std::vector<int> rows;
        rows.reserve(size_t(m));
        for (int j = 0; j < m; ++j) {
            m_h[size_t(j)] = m_sign * y[j];
            const double h = m_h[size_t(j)];
            if (std::isfinite(x[j]) && !std::isnan(h) && h != std::numeric_limits<double>::infinity())
                rows.push_back(j);
        }
        std::sort(rows.begin(), rows.end(),
                  [&x](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && a < b); });
        m_leaves = 1;
        while (m_leaves < int(rows.size()))
            m_leaves *= 2;
        const double inf = std::numeric_limits<double>::infinity();
        m_low.assign(size_t(2 * m_leaves), inf);
        m_x0.assign(size_t(2 * m_leaves), inf);
        m_x1.assign(size_t(2 * m_leaves), -inf);
        m_row.assign(size_t(m_leaves), -1);
        for (int k = 0; k < int(rows.size()); ++k) {
            const int j = rows[size_t(k)];
            m_row[size_t(k)] = j;
            m_position[size_t(j)] = k;
            m_x0[size_t(m_leaves + k)] = m_x1[size_t(m_leaves + k)] = x[j];
        }
        for (int n = m_leaves - 1; n >= 1; --n) {
            m_x0[size_t(n)] = std::min(m_x0[size_t(2 * n)], m_x0[size_t(2 * n + 1)]);
            m_x1[size_t(n)] = std::max(m_x1[size_t(2 * n)], m_x1[size_t(2 * n + 1)]);
        }
    }

    // Row j enters (true) or leaves (false) the window.
    void set(int j, bool inWindow)
    {
        const int k = m_position[size_t(j)];
        if (k < 0)
            return;
        int n = m_leaves + k;
        m_low[size_t(n)] = inWindow ? m_h[size_t(j)] : std::numeric_limits<double>::infinity();
        for (n /= 2; n >= 1; n /= 2)
            m_low[size_t(n)] = std::min(m_low[size_t(2 * n)], m_low[size_t(2 * n + 1)]);
    }

    // The extremum at row i over the rows in the window, or y_i when none gives a term.
    double at(int i, double yi) const
    {
        const double xi = m_x[i];
        if (!std::isfinite(xi))
            return yi; // every term is NaN
        double best = std::numeric_limits<double>::max();
        int bestRow = -1;
        int stack[2 * 64];
        int top = 0;
        stack[top++] = 1;
        while (top > 0) {
            const int n = stack[--top];
            const double low = m_low[size_t(n)];
            if (low == std::numeric_limits<double>::infinity())
                continue; // no row of the window
            const double x0 = m_x0[size_t(n)], x1 = m_x1[size_t(n)];
            const double d = xi < x0 ? x0 - xi : (xi > x1 ? xi - x1 : 0.0);
            const double q = m_r2 - d * d;
            if (!(q >= 0))
                continue; // every row of the node is farther than r: no term
            const double bound = low - std::sqrt(q);
            // A tie matters only for the sign of a zero, or against the starting value.
            if (!(bound < best || (bound == best && (bestRow < 0 || best == 0))))
                continue;
            if (n >= m_leaves) {
                const int j = m_row[size_t(n - m_leaves)];
                const double dx = xi - m_x[j];
                const double s = std::sqrt(m_r2 - dx * dx);
                if (std::isnan(s))
                    continue;
                const double v = m_h[size_t(j)] - s;
                if (v < best || (v == best && j > bestRow)) {
                    best = v;
                    bestRow = j;
                }
                continue;
            }
            // The child nearer to xi on top: its terms come first and bound the other's.
            const bool leftFirst = xi <= m_x1[size_t(2 * n)];
            stack[top++] = leftFirst ? 2 * n + 1 : 2 * n;
            stack[top++] = leftFirst ? 2 * n : 2 * n + 1;
        }
        return bestRow < 0 ? yi : m_sign * best;
    }

private:
    const QVector<double>& m_x;
    double m_r2;
    double m_sign;
    std::vector<double> m_h;     // the heights, negated pressing up
    std::vector<int> m_position; // each row's leaf, -1 outside the tree
    int m_leaves = 1;
    std::vector<double> m_low, m_x0, m_x1; // per node: lowest height in the window, x span
    std::vector<int> m_row;                // per leaf: its row, -1 for none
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
    // step) take O(n log n) along an ordered finite path; the result is the same extremum. Wide
    // windows of a path out of order (a run back over x, a file written from right to left, where
    // a window may hold every row) go through the tree of the window's rows.
    if (work <= 32 * qint64(m)) {
        // Each point's extremum is its own: the points are split over threads.
        Algos::parallelFor(m, 1 << 13, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                e.store(i, e.best(i, e.lo[size_t(i)], e.next[size_t(i)] - 1));
        });
    } else if (ordered) {
        e.solveInParallel(m);
    } else {
        UnorderedEnvelope tree(x, y, r * r, pressingDown, m);
        int entered = 0, left = 0;
        for (int i = 0; i < m; ++i) {
            for (; entered < e.next[size_t(i)]; ++entered)
                tree.set(entered, true);
            for (; left < e.lo[size_t(i)]; ++left)
                tree.set(left, false);
            out[i] = tree.at(i, y[i]);
        }
    }
    return out;
}
