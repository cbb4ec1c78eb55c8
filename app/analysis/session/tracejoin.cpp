/*
 * Joins two traces by their overlap. join() checks its inputs, cuts the left trace's tail and the
 * right trace's head with tail() and head(), lays the head's first point on the tail's first point
 * with shift(), and thins the head with thinnedProbe(). searchShift() then refines that offset by
 * repeated x and y passes of searchAxis(), all measured against a nearest-point index of the tail.
 * The final shift places the whole right trace after the left points that lie before its start.
 */
#include "tracejoin.h"

#include "geometry.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace TraceJoin
{

namespace
{

// Number of points of a column set read as (x, y) rows.
int rows(const TraceData& d)
{
    // With fewer than two columns there are no rows; otherwise the shorter of the x and y columns
    // sets the count, so a ragged pair is never indexed past its end.
    return d.size() < 2 ? 0 : std::min(d[0].size(), d[1].size());
}

TraceData emptyPair()
{
    return TraceData(2);
}

void appendRow(TraceData& out, const TraceData& in, int i)
{
    out[0].append(in[0][i]);
    out[1].append(in[1][i]);
}

// Moves the probe along one axis by pattern steps and returns the accumulated move.
double searchAxis(const Algos::NearestPoints& tail, TraceData& probe, int axis, double& current)
{
    // Halving 2000 until it is at most 0.0001 ends the pass after 25 halvings.
    constexpr double kFirstStep = 2000.0;
    constexpr double kSmallestStep = 0.0001;
    QVector<double>& column = probe[axis];
    double total = 0;
    double g = kFirstStep;
    // Each round tries +g and then −g from the current position. The column is left at the better
    // side only when that side is strictly below both `current` and the other side. Otherwise the
    // column is put back and g is halved, and an equal error on both sides also halves it. A move
    // that succeeds keeps the same g, so a long distance is covered in steps of one size.
    for (;;) {
        Algos::addConstant(column, g);
        const double ePlus = tail.sumOfDistances(probe);
        Algos::addConstant(column, -2 * g);
        const double eMinus = tail.sumOfDistances(probe);
        if (current > ePlus && eMinus > ePlus) {
            // The column sits at −g after the second probe, so adding 2g brings it to +g.
            Algos::addConstant(column, 2 * g);
            total += g;
            current = ePlus;
        } else if (current > eMinus && ePlus > eMinus) {
            total -= g;
            current = eMinus;
        } else {
            Algos::addConstant(column, g);
            g /= 2;
            if (g <= kSmallestStep)
                break;
        }
    }
    return total;
}

} // namespace

TraceData tail(const TraceData& left, double overlapUm)
{
    TraceData out = emptyPair();
    const int n = rows(left);
    // One point alone cannot form a tail, because point 0 is never taken.
    if (n < 2)
        return out;
    const double last = left[0][n - 1];
    // Example: x = 0, 10, 20, 30 with an overlap of 15 takes the points at 20 and 30, since 30 −
    // 10 = 20 is not below 15. Every index is tested, so a non-monotonic x may add scattered
    // points.
    for (int k = 1; k < n; ++k)
        if (last - left[0][k] < overlapUm)
            appendRow(out, left, k);
    return out;
}

TraceData head(const TraceData& right, double overlapUm)
{
    TraceData out = emptyPair();
    const int m = rows(right);
    if (m < 1)
        return out;
    const double first = right[0][0];
    // Example: x = 100, 105, 120 with an overlap of 15 takes the points at 100 and 105.
    for (int j = 0; j < m; ++j)
        if (right[0][j] - first < overlapUm)
            appendRow(out, right, j);
    return out;
}

TraceData thinnedProbe(const TraceData& head, double overlapUm)
{
    TraceData out = emptyPair();
    const int m = rows(head);
    if (m < 1)
        return out;
    const double first = head[0][0];
    // Example: an overlap of 1000 µm gives a step of 10. Offsets 0, 3, 12, 15, 25 take 0, 12 and
    // 25, because the threshold grows from 0 to 10, 20 and 30 rather than from each taken point.
    const double step = overlapUm / 100;
    double threshold = 0;
    for (int j = 0; j < m; ++j) {
        if (head[0][j] - first >= threshold) {
            appendRow(out, head, j);
            threshold += step;
        }
    }
    return out;
}

void shift(TraceData& points, double dx, double dy)
{
    if (points.size() > 0)
        Algos::addConstant(points[0], dx);
    if (points.size() > 1)
        Algos::addConstant(points[1], dy);
}

SearchResult searchShift(const TraceData& tail, const TraceData& probeIn)
{
    // Each accepted move lowers the error strictly, so the cycles end; the cap only guards
    // against an error that keeps creeping across a rounding boundary.
    constexpr int kMaxCycles = 1000;
    SearchResult r;
    TraceData probe = probeIn;
    // The tail stays put while the probe moves: its index is built once.
    const Algos::NearestPoints index(tail);
    // The error is measured before each cycle, and the search continues from the position the
    // previous cycle reached.
    double before = index.sumOfDistances(probe);
    double after = before;
    while (r.cycles < kMaxCycles) {
        ++r.cycles;
        double current = before;
        r.tx += searchAxis(index, probe, 0, current);
        r.ty += searchAxis(index, probe, 1, current);
        after = current;
        // Rounding both errors to three decimals ends the loop once a cycle gains less than about
        // 0.0005. Without this test only the cycle cap would stop it.
        if (QString::number(before, 'f', 3) == QString::number(after, 'f', 3))
            break;
        qDebug() << "beforeError = " << before;
        qDebug() << "minimalError = " << after;
        before = after;
    }
    r.error = after;
    return r;
}

Result join(const TraceData& left, const TraceData& right, double overlapMm)
{
    Result result;
    // The overlap arrives in mm while the coordinates are in µm. The `!(ov > 0)` test also refuses
    // NaN.
    const double ov = overlapMm * 1000;
    if (rows(left) < 2 || rows(right) < 1) {
        result.error = QStringLiteral("Для соединения в левой трассе нужны хотя бы две точки, "
                                      "а в правой хотя бы одна.");
        return result;
    }
    if (!(ov > 0) || !std::isfinite(ov)) {
        result.error = QStringLiteral("Длина нахлёста должна быть положительной.");
        return result;
    }
    const TraceData t = tail(left, ov);
    TraceData h = head(right, ov);
    // Only the first tail and head points are checked for finite values, because they fix the
    // starting offset.
    if (rows(t) < 1 || rows(h) < 1 || !std::isfinite(t[0][0]) || !std::isfinite(t[1][0]) ||
        !std::isfinite(h[0][0]) || !std::isfinite(h[1][0])) {
        result.error = QStringLiteral("Трассы нельзя соединить: на участке нахлёста нет годных точек.");
        return result;
    }

    // The head's first point is laid onto the tail's first point.
    const double dx0 = t[0][0] - h[0][0];
    const double dy0 = t[1][0] - h[1][0];
    shift(h, dx0, dy0);
    const SearchResult s = searchShift(t, thinnedProbe(h, ov));

    result.dx = dx0 + s.tx;
    result.dy = dy0 + s.ty;
    result.matchError = s.error;
    const int n = rows(left);
    const int m = rows(right);
    const double rightStart = right[0][0] + result.dx;
    result.joined = emptyPair();
    result.joined[0].reserve(n + m);
    result.joined[1].reserve(n + m);
    // Left points are kept by position, not by index: any point with x below the shifted right
    // start stays, in index order.
    for (int i = 0; i < n; ++i)
        if (left[0][i] < rightStart)
            appendRow(result.joined, left, i);
    for (int j = 0; j < m; ++j) {
        result.joined[0].append(right[0][j] + result.dx);
        result.joined[1].append(right[1][j] + result.dy);
    }
    result.ok = true;
    return result;
}

} // namespace TraceJoin
