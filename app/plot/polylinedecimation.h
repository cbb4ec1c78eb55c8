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

// `pointAt(i)` gives the pixel point of data point i (i in [begin, end)); `vertical` tells that
// the key direction is the pixel y axis. Columns outside [lo, hi] count as outside.
template <class PointAt>
QVector<QPolygonF> decimate(int begin, int end, PointAt pointAt, bool vertical, double lo, double hi)
{
    QVector<QPolygonF> pieces;
    QPolygonF piece;
    const int kLeft = INT_MIN, kRight = INT_MAX;
    int column = 0;
    bool inRun = false;
    QPointF first, low, high, last;
    int lowIndex = 0, highIndex = 0;

    auto other = [vertical](const QPointF& p) { return vertical ? p.x() : p.y(); };
    auto put = [&piece](const QPointF& p) {
        if (piece.isEmpty() || piece.last() != p)
            piece << p;
    };
    auto flush = [&]() {
        if (!inRun)
            return;
        put(first);
        if (column != kLeft && column != kRight) {
            if (lowIndex <= highIndex) {
                put(low);
                put(high);
            } else {
                put(high);
                put(low);
            }
        }
        put(last);
        inRun = false;
    };

    for (int i = begin; i < end; ++i) {
        const QPointF p = pointAt(i);
        const double c = vertical ? p.y() : p.x();
        if (std::isnan(p.x()) || std::isnan(p.y())) {
            flush();
            if (piece.size() > 1)
                pieces << piece;
            piece.clear();
            continue;
        }
        const int col = c < lo ? kLeft : (c > hi ? kRight : int(std::floor(c)));
        if (inRun && col == column) {
            last = p;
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
        lowIndex = highIndex = i;
    }
    flush();
    if (piece.size() > 1)
        pieces << piece;
    return pieces;
}

} // namespace PolylineDecimation
