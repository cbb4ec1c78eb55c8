#pragma once

#include "parallelfor.h"

#include <QPointF>
#include <QPolygonF>
#include <QVector>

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

namespace Detail
{

constexpr int kLeft = INT_MIN, kRight = INT_MAX;

// One run of consecutive points in one pixel column (or beyond one end of the span), or a
// break: a point with a NaN coordinate.
struct Run {
    bool isBreak = false;
    int column = 0;
    QPointF first, low, high, last;
    int lowIndex = 0, highIndex = 0;
};

inline double across(const QPointF& p, bool vertical)
{
    return vertical ? p.x() : p.y();
}

// Point b's run taken into run a, as if its points had come right after a's: the lowest and
// highest stay the first of equal ones.
inline void join(Run& a, const Run& b, bool vertical)
{
    if (across(b.low, vertical) < across(a.low, vertical)) {
        a.low = b.low;
        a.lowIndex = b.lowIndex;
    }
    if (across(b.high, vertical) > across(a.high, vertical)) {
        a.high = b.high;
        a.highIndex = b.highIndex;
    }
    a.last = b.last;
}

// The runs of the points [begin, end), in their order.
template <class PointAt>
void appendRuns(int begin, int end, const PointAt& pointAt, bool vertical, double lo, double hi,
                std::vector<Run>& runs)
{
    for (int i = begin; i < end; ++i) {
        const QPointF p = pointAt(i);
        if (std::isnan(p.x()) || std::isnan(p.y())) {
            Run gap;
            gap.isBreak = true;
            runs.push_back(gap);
            continue;
        }
        const double c = vertical ? p.y() : p.x();
        const int col = c < lo ? kLeft : (c > hi ? kRight : int(std::floor(c)));
        if (!runs.empty() && !runs.back().isBreak && runs.back().column == col) {
            Run& run = runs.back();
            run.last = p;
            const double o = across(p, vertical);
            if (o < across(run.low, vertical)) {
                run.low = p;
                run.lowIndex = i;
            }
            if (o > across(run.high, vertical)) {
                run.high = p;
                run.highIndex = i;
            }
            continue;
        }
        Run run;
        run.column = col;
        run.first = run.low = run.high = run.last = p;
        run.lowIndex = run.highIndex = i;
        runs.push_back(run);
    }
}

// The polylines the runs draw.
inline QVector<QPolygonF> polylinesOf(const std::vector<Run>& runs)
{
    QVector<QPolygonF> pieces;
    QPolygonF piece;
    auto put = [&piece](const QPointF& p) {
        if (piece.isEmpty() || piece.last() != p)
            piece << p;
    };
    for (const Run& run : runs) {
        if (run.isBreak) {
            if (piece.size() > 1)
                pieces << piece;
            piece.clear();
            continue;
        }
        put(run.first);
        if (run.column != kLeft && run.column != kRight) {
            if (run.lowIndex <= run.highIndex) {
                put(run.low);
                put(run.high);
            } else {
                put(run.high);
                put(run.low);
            }
        }
        put(run.last);
    }
    if (piece.size() > 1)
        pieces << piece;
    return pieces;
}

} // namespace Detail

// As `decimate`, the points gone over in `chunks` consecutive pieces on parallelFor's threads:
// a run that a piece's end cuts is joined again, so the polylines are the same, point for point,
// whatever the number of pieces. `pointAt` is called from several threads at once.
template <class PointAt>
QVector<QPolygonF> decimateInChunks(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi,
                                    int chunks)
{
    const int count = std::max(0, end - begin);
    chunks = std::max(1, std::min(chunks, count));
    std::vector<std::vector<Detail::Run>> parts(static_cast<std::size_t>(chunks));
    const auto partBegin = [&](int c) { return begin + int(qint64(count) * c / chunks); };
    if (chunks == 1) {
        Detail::appendRuns(begin, end, pointAt, vertical, lo, hi, parts[0]);
    } else {
        Algos::parallelFor(chunks, 1, [&](int first, int last) {
            for (int c = first; c < last; ++c)
                Detail::appendRuns(partBegin(c), partBegin(c + 1), pointAt, vertical, lo, hi,
                                   parts[std::size_t(c)]);
        });
    }
    std::vector<Detail::Run> runs = std::move(parts[0]);
    for (std::size_t c = 1; c < parts.size(); ++c) {
        auto from = parts[c].begin();
        if (from != parts[c].end() && !runs.empty() && !runs.back().isBreak && !from->isBreak &&
            runs.back().column == from->column)
            Detail::join(runs.back(), *from++, vertical);
        runs.insert(runs.end(), from, parts[c].end());
    }
    return Detail::polylinesOf(runs);
}

// `pointAt(i)` gives the pixel point of data point i (i in [begin, end)); `vertical` tells that
// the key direction is the pixel y axis. Columns outside [lo, hi] count as outside. A long
// polyline is gone over on several threads (`pointAt` is then called from them at once).
template <class PointAt>
QVector<QPolygonF> decimate(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi)
{
    constexpr int kParallelFrom = 1 << 16;
    constexpr int kChunks = 32;
    return decimateInChunks(begin, end, pointAt, vertical, lo, hi,
                            end - begin >= kParallelFrom ? kChunks : 1);
}

} // namespace PolylineDecimation
