/*
 * Computes axis ranges for percent axes and flat traces, and measures what the visible plottables
 * span along an axis. shownDataRange unites the extents of the plottables drawn on the axis.
 * percentAxisRange turns that extent into a range clamped to 0 … 100 and widened to a minimum.
 * fitPercentAxis chains the two onto the axis.
 */
#include "axisranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

QCPRange percentAxisRange(double lower, double upper, double least)
{
    if (!std::isfinite(lower) || !std::isfinite(upper))
        return QCPRange(0.0, 100.0);
    if (lower > upper)
        std::swap(lower, upper);
    // A least that is no number counts as 0, and one above 100 counts as 100, so the widening
    // below always fits inside the scale.
    least = std::isfinite(least) ? std::clamp(least, 0.0, 100.0) : 0.0;
    lower = std::clamp(lower, 0.0, 100.0);
    upper = std::clamp(upper, 0.0, 100.0);
    // Example: data 95 … 98 with least 10 gives upper 105, which is past 100, so the range is
    // pinned to 90 … 100.
    if (upper - lower < least) {
        upper = lower + least;
        if (upper > 100.0) {
            upper = 100.0;
            lower = 100.0 - least;
        }
    }
    // No extent at all (least 0 on a single value): the whole scale.
    if (!(upper > lower))
        return QCPRange(0.0, 100.0);
    return QCPRange(lower, upper);
}

QCPRange openedRange(const QCPRange& range, double half)
{
    if (!(half > 0.0) || !std::isfinite(half) || !std::isfinite(range.lower) || !std::isfinite(range.upper))
        return range;
    // The tolerance below grows with the larger magnitude, so flatness is judged relative to the
    // size of the values.
    const double scale = std::max(std::abs(range.lower), std::abs(range.upper));
    // Within the rounding of the values themselves.
    if (std::abs(range.upper - range.lower) > 64.0 * std::numeric_limits<double>::epsilon() * scale)
        return range;
    const double centre = range.center();
    return QCPRange(centre - half, centre + half);
}

QCPRange shownDataRange(const QCPAxis* axis, bool* found)
{
    QCPRange result;
    bool any = false;
    QCustomPlot* plot = axis ? axis->parentPlot() : nullptr;
    // A null axis leaves plot null, so the loop never runs and found reports false.
    for (int i = 0; plot && i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* p = plot->plottable(i);
        if (!p->realVisibility())
            continue;
        bool here = false;
        QCPRange r;
        if (p->keyAxis() == axis)
            r = p->getKeyRange(here);
        else if (p->valueAxis() == axis)
            r = p->getValueRange(here);
        if (!here)
            continue;
        // The first range found replaces the default-constructed result rather than expanding it,
        // so that empty default is never merged in.
        if (any)
            result.expand(r);
        else
            result = r;
        any = true;
    }
    if (found)
        *found = any;
    return result;
}

void fitPercentAxis(QCPAxis* axis, double least)
{
    if (!axis)
        return;
    bool found = false;
    const QCPRange data = shownDataRange(axis, &found);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Without data, the NaN bounds make percentAxisRange fall back to 0 … 100.
    axis->setRange(percentAxisRange(found ? data.lower : nan, found ? data.upper : nan, least));
}
