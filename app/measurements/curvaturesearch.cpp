/*
 * Places a circle of known radius R against a set of profile points in two stages. placeCircle
 * picks a starting centre and runs searchCircleCentre, a compass search that lowers the fitError
 * sum of |R − distance|. It then runs touchCircleToProfile, which slides that centre vertically
 * until the circle rests on the points without enclosing any, as tested by allPointsOutside. The
 * calls share no state, and a move limit bounds each search.
 */
#include "curvaturesearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CurvatureSearch
{

namespace
{
bool finitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool usableRadius(double R)
{
    return std::isfinite(R) && R > 0;
}

// fitError at c + steps[i] for the four steps in one pass over the points (each sum in point
// order, as fitError adds them).
void fourProbeErrors(const std::vector<QPointF>& points, QPointF c, const QPointF (&steps)[4], double R,
                     double (&errors)[4])
{
    double sums[4] = {0, 0, 0, 0};
    for (const QPointF& p : points) {
        for (int i = 0; i < 4; ++i) {
            const double dx = p.x() - (c.x() + steps[i].x());
            const double dy = p.y() - (c.y() + steps[i].y());
            sums[i] += std::abs(R - std::sqrt(dx * dx + dy * dy));
        }
    }
    for (int i = 0; i < 4; ++i)
        errors[i] = sums[i];
}
} // namespace

double fitError(const std::vector<QPointF>& points, QPointF c, double R)
{
    double sum = 0;
    for (const QPointF& p : points) {
        const double dx = p.x() - c.x();
        const double dy = p.y() - c.y();
        sum += std::abs(R - std::sqrt(dx * dx + dy * dy));
    }
    return sum;
}

bool allPointsOutside(const std::vector<QPointF>& points, QPointF c, double R)
{
    const double R2 = R * R;
    for (const QPointF& p : points) {
        const double dx = p.x() - c.x();
        const double dy = p.y() - c.y();
        if (!(dx * dx + dy * dy > R2))
            return false;
    }
    return true;
}

QPointF searchCircleCentre(const std::vector<QPointF>& points, QPointF start, double R, int maxMoves)
{
    // A non-finite start or a radius of zero or less gives no usable step size, so the start comes
    // back unchanged.
    if (!finitePoint(start) || !usableRadius(R))
        return start;
    QPointF c = start;
    double e = fitError(points, c, R);
    // For R = 5, b runs 0.5, 0.25, … and the loop ends after the 14th halving (0.5/2^14 ≈ 3.1e-5 ≤
    // 5e-5); halvings do not count against maxMoves.
    double b = 0.1 * R;
    int moves = 0;
    while (b > R * 0.00001 && moves < maxMoves) {
        const QPointF steps[4] = {QPointF(b, 0), QPointF(-b, 0), QPointF(0, b), QPointF(0, -b)};
        double probes[4];
        fourProbeErrors(points, c, steps, R, probes);
        // The first of equal smallest probes; the current centre stays only when strictly better.
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (probes[i] < probes[best])
                best = i;
        // A probe that ties the current error still moves, so on a flat error surface the centre
        // can keep moving until maxMoves stops it, keeping the centre reached.
        if (probes[best] <= e) {
            c += steps[best];
            e = probes[best];
            ++moves;
        } else {
            b /= 2;
        }
    }
    return c;
}

QPointF touchCircleToProfile(const std::vector<QPointF>& points, QPointF start, double R, int maxMoves)
{
    if (!finitePoint(start) || !usableRadius(R))
        return start;
    int above = 0;
    int below = 0;
    for (const QPointF& p : points) {
        // Points level with the start count as below, so no points at all gives 0 = 0 and returns
        // start.
        if (p.y() > start.y())
            ++above;
        else
            ++below;
    }
    if (above == below)
        return start;

    // +1: the points lie mostly below, so the circle settles on them from above.
    const double away = above < below ? 1.0 : -1.0;
    QPointF c = start;
    auto clearAt = [&](double y) { return allPointsOutside(points, QPointF(c.x(), y), R); };
    double a = R / 10;
    int moves = 0;
    while (a > R * 0.00001) {
        // The circle moves towards the points while one step nearer still clears them. If it
        // already overlaps a point, it backs off a step. Otherwise the resting place lies within
        // one step, so the step halves.
        if (clearAt(c.y() - away * a)) {
            c.ry() -= away * a;
        } else if (!clearAt(c.y())) {
            c.ry() += away * a;
        } else {
            a /= 2;
            continue;
        }
        // Only moves are counted: with maxMoves 1000, the 1001st move gives up and returns start,
        // not the centre reached.
        if (++moves > maxMoves)
            return start;
    }
    return c;
}

QPointF centroid(const std::vector<QPointF>& points)
{
    if (points.empty())
        return QPointF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    double sx = 0;
    double sy = 0;
    for (const QPointF& p : points) {
        sx += p.x();
        sy += p.y();
    }
    return QPointF(sx / double(points.size()), sy / double(points.size()));
}

bool placeCircle(const std::vector<QPointF>& points, QPointF fittedCentre, double R, QPointF* centre)
{
    if (points.empty() || !usableRadius(R))
        return false;
    // A fitted centre far beyond the points (a nearly straight stretch) is no useful start:
    // every centre worth considering lies within R plus the points' extent of them.
    const QPointF mid = centroid(points);
    if (!finitePoint(mid))
        return false;
    double minX = mid.x(), maxX = mid.x(), minY = mid.y(), maxY = mid.y();
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // Example: points in a 3 by 4 box (diagonal 5) with R = 10 give a reach of 30, so a fitted
    // centre 40 from the centroid is dropped in favour of the centroid.
    const double reach = 2 * (R + std::hypot(maxX - minX, maxY - minY));
    const bool usableFit = finitePoint(fittedCentre) &&
                           std::hypot(fittedCentre.x() - mid.x(), fittedCentre.y() - mid.y()) <= reach;
    const QPointF start = usableFit ? fittedCentre : mid;
    const QPointF found = searchCircleCentre(points, start, R);
    // The touch search keeps the compass search's x and only shifts y.
    const QPointF placed = touchCircleToProfile(points, found, R);
    if (!finitePoint(placed))
        return false;
    *centre = placed;
    return true;
}

} // namespace CurvatureSearch
