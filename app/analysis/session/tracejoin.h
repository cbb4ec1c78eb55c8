#pragma once

#include "tracedata.h"

#include <QString>

// Joining two overlapping contour traces: the head of the right trace is laid onto the tail
// of the left one, its best shift is searched, and the joined trace is the left trace up to
// where the shifted right trace begins followed by the whole shifted right trace. All
// coordinates in µm; only columns 0 (x) and 1 (y) are used. No widgets, no trace objects.
namespace TraceJoin
{

// The left trace's last stretch: points k = 1 … n − 1 with x[n−1] − x[k] < overlap, in index
// order (point 0 never belongs to it; every k is tested).
TraceData tail(const TraceData& left, double overlapUm);
// The right trace's first stretch: points j with x[j] − x[0] < overlap, in order.
TraceData head(const TraceData& right, double overlapUm);
// The head thinned to about a hundred points: a point is taken when x[j] − x[0] reaches a
// threshold that starts at 0 and grows by overlap / 100 after each taken point.
TraceData thinnedProbe(const TraceData& head, double overlapUm);
// Adds dx to every x and dy to every y.
void shift(TraceData& points, double dx, double dy);

// Pattern search of the shift (tx, ty) that lowers the sum of nearest distances from the
// probe to the tail: per cycle an x pass then a y pass, each starting with steps of 2000 µm
// halved down to 0.0001 µm; cycles repeat until the error stops changing at three decimals.
struct SearchResult {
    double tx = 0;
    double ty = 0;
    double error = 0; // the error at the final position
    int cycles = 0;
};
SearchResult searchShift(const TraceData& tail, const TraceData& probe);

struct Result {
    bool ok = false;
    QString error; // the operator's text of a refused join
    double dx = 0; // total shift applied to the right trace (initial offset + search)
    double dy = 0;
    double matchError = 0;
    TraceData joined; // columns x, y
};
// The whole join. Refused (ok false, nothing computed) when the left trace has fewer than
// two points, the right one has none, the overlap is not positive or the first points of
// tail and head are not finite.
Result join(const TraceData& left, const TraceData& right, double overlapMm);

} // namespace TraceJoin
