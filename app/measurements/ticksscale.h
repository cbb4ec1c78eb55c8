#pragma once

#include <QString>
#include <QVector>

// The tick scale beside a deviation band: ticks in 1-2-5 steps between the smallest and the
// largest deviation.
struct TickScale
{
    double step = 0.0;     // distance between ticks; 0 when there is no scale
    QVector<double> ticks; // tick values, ascending
};

// Ticks for the span low … high: step 0.2·10^k, 0.5·10^k or 10^k (k = ⌊log10(span)⌋) for
// span/10^k up to 2, up to 5, or above; ticks at the multiples of the step within the span.
// A span that is not positive and finite (all deviations equal, NaN) gives no scale.
TickScale tickScale(double low, double high);

// Label of a tick value: six significant digits, a value within 1e-10 of zero as "0".
QString tickLabel(double value);

// Which labels of ticks (ascending, evenly spaced `spacing` pixels apart) to show so that labels
// `labelHeight` pixels high keep at least 2 pixels apart: every k-th, k the smallest stride that
// does, counted from the tick at zero when there is one, else from the lowest tick. Ticks that
// lie on one spot (a spacing that is not positive and finite) show one label.
QVector<bool> shownTickLabels(const QVector<double>& ticks, double spacing, double labelHeight);
