/*
 * Divides a profile's x span into up to five windows of width cutoff, spaced evenly from the first
 * point to the last, and assigns points to them. samplingWindows returns views into the profile
 * where it can and copies only scattered members. The two splitBySamplingLength overloads turn the
 * windows into separate point sets, and a point on the border of two windows goes to the first.
 */
#include "windows.h"

#include "parameters.h"

#include <algorithm>
#include <cmath>

namespace Algos
{

int samplingLengthCountOfSpan(double span, double cutoff)
{
    // The result is the largest k up to 5 with k·cutoff not above span: span 3 and cutoff 1 stop
    // at k = 4 and give 3.
    for (int k = 1; k <= 5; ++k)
        if (k * cutoff > span)
            return k - 1;
    return 5;
}

int samplingLengthCount(const QVector<double>& x, double cutoff)
{
    if (x.isEmpty())
        return 0;
    return samplingLengthCountOfSpan(x.last() - x.first(), cutoff);
}

WindowLayout windowLayout(double span, double cutoff)
{
    // Example: span 3.5 and cutoff 1 give ratio 3, so three windows with gap 0.25 starting at 0,
    // 1.25 and 2.5, the last ending at 3.5. A ratio of 1 or less keeps the default of one window
    // and no gap.
    const double ratio = std::floor(span / cutoff);
    WindowLayout layout;
    if (ratio > 5) {
        layout.k = 5;
        layout.gap = (span - 5 * cutoff) / 4;
    } else if (ratio > 1) {
        layout.k = int(ratio);
        layout.gap = (span - layout.k * cutoff) / (layout.k - 1);
    }
    return layout;
}

std::vector<WindowView> samplingWindows(const TraceData& profile, double cutoff)
{
    std::vector<WindowView> windows;
    if (profile.size() < 2 || profile[0].isEmpty())
        return windows;
    const QVector<double>& x = profile[0];
    const QVector<double>& y = profile[1];
    const int n = std::min(x.size(), y.size());

    const WindowLayout layout = windowLayout(x.last() - x.first(), cutoff);
    const int k = layout.k;
    const double gap = layout.gap;
    std::vector<double> starts(k);
    starts[0] = x.first();
    for (int j = 1; j < k; ++j)
        starts[j] = starts[j - 1] + cutoff + gap;

    std::vector<int> firstIndex(k, -1), lastIndex(k, -1), count(k, 0);
    const double* xs = x.constData();
    bool ordered = true;
    // Any decrease, or a NaN (which fails every comparison), sends the points to the scan below.
    for (int i = 1; i < n && ordered; ++i)
        ordered = xs[i - 1] <= xs[i];
    if (ordered) {
        // Increasing x (no NaN): every window is one run, found by bisection with the same
        // comparisons as the scan below; a point on the border of two windows is the first's.
        int previousEnd = 0;
        windows.resize(k);
        for (int j = 0; j < k; ++j) {
            const double from = starts[j], to = starts[j] + cutoff;
            // lo is the first point at or after the window's start, and hi is the first point
            // beyond its end. Starting from previousEnd keeps a point already in an earlier window
            // out of this one, and a window with no points keeps null pointers and n 0.
            const int lo = int(std::partition_point(xs, xs + n, [&](double v) { return !(from <= v); }) - xs);
            const int hi = int(std::partition_point(xs, xs + n, [&](double v) { return v <= to; }) - xs);
            const int first = j == 0 ? lo : std::max(lo, previousEnd);
            if (hi > first) {
                windows[j].x = xs + first;
                windows[j].y = y.constData() + first;
                windows[j].n = hi - first;
            }
            previousEnd = std::max(previousEnd, hi);
        }
        return windows;
    }

    // Membership of every point: the first window holding it, or none (-1).
    std::vector<signed char> member(n, -1);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j) {
            if (starts[j] <= x[i] && x[i] <= starts[j] + cutoff) {
                // k is at most 5, so a window index fits in signed char.
                member[i] = static_cast<signed char>(j);
                if (firstIndex[j] < 0)
                    firstIndex[j] = i;
                lastIndex[j] = i;
                ++count[j];
                break;
            }
        }
    }

    windows.resize(k);
    for (int j = 0; j < k; ++j) {
        WindowView& w = windows[j];
        w.n = count[j];
        if (count[j] == 0)
            continue;
        // Members that form one unbroken run are viewed in place; otherwise they are copied, in
        // order, into the view's own vectors.
        if (lastIndex[j] - firstIndex[j] + 1 == count[j]) {
            w.x = x.constData() + firstIndex[j];
            w.y = y.constData() + firstIndex[j];
        } else {
            w.ownX.reserve(count[j]);
            w.ownY.reserve(count[j]);
            for (int i = firstIndex[j]; i <= lastIndex[j]; ++i)
                if (member[i] == j) {
                    w.ownX.push_back(x[i]);
                    w.ownY.push_back(y[i]);
                }
            w.x = w.ownX.data();
            w.y = w.ownY.data();
        }
    }
    return windows;
}

QVector<TraceData> splitBySamplingLength(const TraceData& profile, double cutoff)
{
    QVector<TraceData> result;
    for (const WindowView& w : samplingWindows(profile, cutoff)) {
        TraceData window(2);
        window[0].reserve(w.n);
        window[1].reserve(w.n);
        for (int i = 0; i < w.n; ++i) {
            window[0].append(w.x[i]);
            window[1].append(w.y[i]);
        }
        result.append(window);
    }
    return result;
}

QVector<QVector<QPointF>> splitBySamplingLength(const QVector<QPointF>& points, double cutoff)
{
    QVector<QVector<QPointF>> result;
    if (points.isEmpty())
        return result;
    const double L = points.last().x() - points.first().x();
    const int k = windowLayout(L, cutoff).k;
    // With one window, gap only decides when the walk leaves that window; either way no later
    // point is collected.
    const double gap = k == 1 ? (L - k * cutoff) / k : (L - k * cutoff) / (k - 1);
    result.resize(k);

    // Walk alternately through a window and the gap after it.
    int j = 0;
    double start = points.first().x();
    for (const QPointF& p : points) {
        while (j < k) {
            // The walk only moves forward. A point up to the window's end is kept if it is not
            // before its start, a point in the gap after the window is dropped, and a point beyond
            // the gap moves the walk to the next window.
            if (p.x() <= start + cutoff) {
                if (p.x() >= start)
                    result[j].append(p);
                break;
            }
            if (p.x() < start + cutoff + gap)
                break;
            ++j;
            start += cutoff + gap;
        }
        if (j >= k)
            break;
    }
    return result;
}

} // namespace Algos
