#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QVector>

#include <climits>
#include <cmath>

// Reduces a polyline of many pixel points to what can be seen: consecutive points that fall
// into the same pixel column (along the key direction) are replaced by the run's first point,
// its lowest and highest point (in their order) and its last point. Consecutive points beyond
// either end of the visible column span form one run each and keep only their first and last
// point, since a segment between two such points is never visible. Points with a NaN
// coordinate break the polyline. The drawn result matches the full polyline to the pixel.
namespace PolylineDecimation
{

// The points the reduction keeps, in order: `keep(i, p)` for each kept data point i with its
// pixel point p (a point may come twice in a row, as the first and the lowest of its run), and
// `cut()` where a NaN breaks the polyline. `pointAt(i)` gives the pixel point of data point i
// (i in [begin, end)); `vertical` tells that the key direction is the pixel y axis. Columns
// outside [lo, hi] count as outside.
template <class PointAt, class Keep, class Cut>
void keptPoints(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi, Keep keep, Cut cut)
{
    const int kLeft = INT_MIN, kRight = INT_MAX;
    int column = 0;
    bool inRun = false;
    QPointF first, low, high, last;
    int firstIndex = 0, lowIndex = 0, highIndex = 0, lastIndex = 0;

    auto other = [vertical](const QPointF& p) { return vertical ? p.x() : p.y(); };
    auto flush = [&]() {
        if (!inRun)
            return;
        keep(firstIndex, first);
        if (column != kLeft && column != kRight) {
            if (lowIndex <= highIndex) {
                keep(lowIndex, low);
                keep(highIndex, high);
            } else {
                keep(highIndex, high);
                keep(lowIndex, low);
            }
        }
        keep(lastIndex, last);
        inRun = false;
    };

    for (int i = begin; i < end; ++i) {
        const QPointF p = pointAt(i);
        const double c = vertical ? p.y() : p.x();
        if (std::isnan(p.x()) || std::isnan(p.y())) {
            flush();
            cut();
            continue;
        }
        const int col = c < lo ? kLeft : (c > hi ? kRight : int(std::floor(c)));
        if (inRun && col == column) {
            last = p;
            lastIndex = i;
            const double o = other(p);
            if (o < other(low)) {
                low = p;
                lowIndex = i;
            }
            if (o > other(high)) {
                high = p;
                highIndex = i;
            }
            continue;
        }
        flush();
        inRun = true;
        column = col;
        first = low = high = last = p;
        firstIndex = lowIndex = highIndex = lastIndex = i;
    }
    flush();
}

// The reduced polyline as pixel points, in pieces between the NaN breaks (a piece of fewer
// than two points is dropped).
template <class PointAt>
QVector<QPolygonF> decimate(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi)
{
    QVector<QPolygonF> pieces;
    QPolygonF piece;
    keptPoints(
        begin, end, pointAt, vertical, lo, hi,
        [&piece](int, const QPointF& p) {
            if (piece.isEmpty() || piece.last() != p)
                piece << p;
        },
        [&]() {
            if (piece.size() > 1)
                pieces << piece;
            piece.clear();
        });
    if (piece.size() > 1)
        pieces << piece;
    return pieces;
}

} // namespace PolylineDecimation
