#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QVector>

#include "parallelfor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

// Reduces a polyline of many pixel points to what can be seen: consecutive points that fall
// into the same pixel column (along the key direction) are replaced by the run's first point,
// its lowest and highest point (in their order) and its last point. Consecutive points beyond
// either end of the visible column span form one run each and keep only their first and last
// point, since a segment between two such points is never visible. Points with a NaN
// coordinate break the polyline. The drawn result matches the full polyline to the pixel.
namespace PolylineDecimation
{

// One run of points [begin, end) in one pixel column (or beyond one end of the columns in view:
// not `inView`), with its first, lowest, highest and last point by index; or, with begin ==
// end, the place of a point with a NaN coordinate (a break).
struct Run {
    int begin = 0, end = 0;
    int first = 0, low = 0, high = 0, last = 0;
    int column = 0; // INT_MIN and INT_MAX beyond the left and the right end of the view
    bool inView = false;
    bool isBreak() const { return begin == end; }
};

// The runs and breaks of the points [begin, end) in order, each given to `run(const Run&)`.
// `pointAt(i)` gives the pixel point of data point i; `vertical` tells that the key direction is
// the pixel y axis. Columns outside [lo, hi] count as outside.
template <class PointAt, class OnRun>
void scanRuns(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi, OnRun run)
{
    const int kLeft = INT_MIN, kRight = INT_MAX;
    int column = 0;
    bool inRun = false;
    Run r;
    // The run's lowest and highest by their coordinate across the columns (the first of equal
    // ones stays, as a strict comparison keeps it).
    double lowest = 0.0, highest = 0.0;
    auto flush = [&](int at) {
        if (!inRun)
            return;
        r.end = at;
        r.column = column;
        r.inView = column != kLeft && column != kRight;
        run(r);
        inRun = false;
    };
    for (int i = begin; i < end; ++i) {
        const QPointF p = pointAt(i);
        if (std::isnan(p.x()) || std::isnan(p.y())) {
            flush(i);
            Run cut;
            cut.begin = cut.end = i;
            run(cut);
            continue;
        }
        const double c = vertical ? p.y() : p.x();
        const double o = vertical ? p.x() : p.y();
        const int col = c < lo ? kLeft : (c > hi ? kRight : int(std::floor(c)));
        if (inRun && col == column) {
            r.last = i;
            const bool lower = o < lowest;
            const bool higher = o > highest;
            lowest = lower ? o : lowest;
            r.low = lower ? i : r.low;
            highest = higher ? o : highest;
            r.high = higher ? i : r.high;
            continue;
        }
        flush(i);
        inRun = true;
        column = col;
        lowest = highest = o;
        r.begin = i;
        r.first = r.low = r.high = r.last = i;
    }
    flush(end);
}

// What the reduction keeps of one run: `keep(i, pointAt(i))` for its first point, its lowest and
// highest in their order (in view only) and its last point.
template <class PointAt, class Keep> void keepRun(const Run& r, PointAt pointAt, Keep keep)
{
    keep(r.first, pointAt(r.first));
    if (r.inView) {
        const int a = std::min(r.low, r.high);
        const int b = std::max(r.low, r.high);
        keep(a, pointAt(a));
        keep(b, pointAt(b));
    }
    keep(r.last, pointAt(r.last));
}

// The points the reduction keeps, in order: `keep(i, p)` for each kept data point i with its
// pixel point p (a point may come twice in a row, as the first and the lowest of its run), and
// `cut()` where a NaN breaks the polyline.
template <class PointAt, class Keep, class Cut>
void keptPoints(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi, Keep keep, Cut cut)
{
    scanRuns(begin, end, pointAt, vertical, lo, hi, [&](const Run& r) {
        if (r.isBreak())
            cut();
        else
            keepRun(r, pointAt, keep);
    });
}

// Pieces of pixel points between the breaks, from the kept points (a piece of fewer than two
// points is dropped, a point equal to the one before it is not repeated).
class PieceBuilder
{
public:
    void keep(const QPointF& p)
    {
        if (piece.isEmpty() || piece.last() != p)
            piece << p;
    }
    void cut()
    {
        if (piece.size() > 1)
            pieces << piece;
        piece.clear();
    }
    QVector<QPolygonF> take()
    {
        cut();
        return std::move(pieces);
    }

private:
    QVector<QPolygonF> pieces;
    QPolygonF piece;
};

// The reduced polyline as pixel points, in pieces between the NaN breaks.
template <class PointAt>
QVector<QPolygonF> decimate(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi)
{
    PieceBuilder pieces;
    keptPoints(
        begin, end, pointAt, vertical, lo, hi, [&pieces](int, const QPointF& p) { pieces.keep(p); },
        [&pieces]() { pieces.cut(); });
    return pieces.take();
}

// The runs of a whole polyline at one scale, kept to reduce any stretch of it again while
// nothing changes: the runs wholly inside the stretch are taken as they are, only the two it
// cuts are scanned again, so the result is decimate's over the stretch at the cost of the
// stretch's columns instead of its points.
class Runs
{
public:
    // Below this many points the runs are found on the calling thread alone.
    static constexpr int kParallelFrom = 1 << 18;
    // The points per piece from there on: a few times as many pieces as threads, so that the
    // calling thread, which waits for the last piece, hardly waits for a late one.
    static constexpr int kParallelPiece = 1 << 15;

    // The runs of points [0, count). A long line is scanned in pieces on parallelFor's threads
    // (pointAt must then only read), and the runs that a piece's end cut in two joined again
    // as one scan finds them. `piece`, when given, cuts even a short line into pieces of that
    // many points.
    template <class PointAt>
    static Runs of(int count, PointAt pointAt, bool vertical, double lo, double hi, int piece = 0)
    {
        Runs runs;
        runs.count = count;
        const int pieces = piece > 0                ? std::min(64, count / piece)
                           : count >= kParallelFrom ? std::min(64, count / kParallelPiece)
                                                    : 1;
        if (pieces < 2) {
            scanRuns(0, count, pointAt, vertical, lo, hi, [&runs](const Run& r) { runs.list.append(r); });
            return runs;
        }
        std::vector<QVector<Run>> parts(static_cast<std::size_t>(pieces));
        Algos::parallelFor(pieces, 1, [&](int from, int to) {
            for (int c = from; c < to; ++c) {
                QVector<Run>& part = parts[std::size_t(c)];
                scanRuns(int(qint64(count) * c / pieces), int(qint64(count) * (c + 1) / pieces), pointAt,
                         vertical, lo, hi, [&part](const Run& r) { part.append(r); });
            }
        });
        auto other = [&](int i) {
            const QPointF p = pointAt(i);
            return vertical ? p.x() : p.y();
        };
        for (const QVector<Run>& part : parts) {
            for (int k = 0; k < part.size(); ++k) {
                const Run& r = part.at(k);
                Run* left = runs.list.isEmpty() ? nullptr : &runs.list.last();
                // A run the piece's start cut off the one before it: the same column, no break.
                if (k == 0 && left && !left->isBreak() && !r.isBreak() && left->end == r.begin &&
                    left->column == r.column) {
                    left->end = r.end;
                    left->last = r.last;
                    if (other(r.low) < other(left->low))
                        left->low = r.low;
                    if (other(r.high) > other(left->high))
                        left->high = r.high;
                    continue;
                }
                runs.list.append(r);
            }
        }
        return runs;
    }
    // The number of points the runs were made of (0 for none made).
    int points() const { return count; }

    // keptPoints over [begin, end) of the same points at the same scale.
    template <class PointAt, class Keep, class Cut>
    void keptPoints(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi, Keep keep,
                    Cut cut) const
    {
        begin = std::max(begin, 0);
        end = std::min(end, count);
        if (begin >= end)
            return;
        // The first run or break that reaches past `begin`.
        auto it = std::upper_bound(list.begin(), list.end(), begin,
                                   [](int at, const Run& r) { return at < std::max(r.end, r.begin + 1); });
        for (; it != list.end() && it->begin < end; ++it) {
            const Run& r = *it;
            if (r.isBreak())
                cut();
            else if (r.begin >= begin && r.end <= end)
                keepRun(r, pointAt, keep);
            else
                PolylineDecimation::keptPoints(std::max(r.begin, begin), std::min(r.end, end), pointAt,
                                               vertical, lo, hi, keep, cut);
        }
    }

    template <class PointAt>
    QVector<QPolygonF> decimate(int begin, int end, PointAt pointAt, bool vertical, double lo,
                                double hi) const
    {
        PieceBuilder pieces;
        keptPoints(
            begin, end, pointAt, vertical, lo, hi, [&pieces](int, const QPointF& p) { pieces.keep(p); },
            [&pieces]() { pieces.cut(); });
        return pieces.take();
    }

private:
    QVector<Run> list;
    int count = 0;
};

} // namespace PolylineDecimation
