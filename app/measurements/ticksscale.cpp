/*
 * Builds the tick scale beside a deviation band and picks which tick labels to show. The step size
 * comes from the span's power of ten. Ticks are the step's multiples inside the span, and a scale
 * of more than 21 ticks is refused. The labels shown are chosen by a pixel stride counted from the
 * zero tick, and each label is formatted with the decimals its step needs.
 */
#include "ticksscale.h"

#include <numberformat.h>

#include <algorithm>
#include <cmath>

TickScale tickScale(double low, double high)
{
    TickScale scale;
    const double range = high - low;
    if (!std::isfinite(range) || !(range > 0.0))
        return scale;
    // For example, span 0.74 gives s = 0.1 and r = 7.4, so the step is 0.1. From low 0.13 to high
    // 0.87 the ticks are then 0.2 … 0.8, lastIndex 6.
    const double s = std::pow(10.0, std::floor(std::log10(range)));
    const double r = range / s;
    const double step = r <= 2.0 ? 0.2 * s : (r <= 5.0 ? 0.5 * s : s);
    if (!(step > 0.0) || !std::isfinite(step))
        return scale;
    const double firstTick = std::ceil(low / step) * step;
    const double lastTick = std::floor(high / step) * step;
    // Counted by index, not by adding steps up, so rounding never drops the last tick.
    const long long lastIndex = std::llround((lastTick - firstTick) / step);
    // A negative index means no multiple lies in the span; more than 20 steps are refused, so no
    // scale is built.
    if (lastIndex < 0 || lastIndex > 20)
        return scale;
    scale.step = step;
    for (long long i = 0; i <= lastIndex; ++i)
        scale.ticks.append(firstTick + double(i) * step);
    return scale;
}

QVector<bool> shownTickLabels(const QVector<double>& ticks, double spacing, double labelHeight)
{
    QVector<bool> shown(ticks.size(), false);
    if (ticks.isEmpty())
        return shown;
    int anchor = 0;
    // If more than one tick is near zero, the last one wins; without any, the count starts at the
    // lowest tick.
    for (int i = 0; i < ticks.size(); ++i)
        if (std::abs(ticks[i]) < 1e-10)
            anchor = i;
    const double needed = std::max(0.0, labelHeight) + 2.0;
    long long stride = ticks.size(); // one label when the ticks share one spot
    if (spacing > 0.0 && std::isfinite(spacing))
        stride = std::max(1LL, static_cast<long long>(std::ceil(needed / spacing - 1e-9)));
    for (int i = 0; i < ticks.size(); ++i)
        shown[i] = (std::abs(i - anchor) % stride) == 0;
    return shown;
}

QString tickLabel(double value, double step)
{
    return fixedNumberText(value, decimalsForStep(step));
}
