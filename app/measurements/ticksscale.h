#pragma once

#include <QString>
#include <QVector>

// The tick scale beside a deviation band: ticks in 1-2-5 steps between the smallest and the
// largest deviation.
struct TickScale {
    double step = 0.0;     // distance between ticks; 0 when there is no scale
    QVector<double> ticks; // tick values, ascending
};

// Ticks for the span low … high: step 0.2·10^k, 0.5·10^k or 10^k (k = ⌊log10(span)⌋) for
// span/10^k up to 2, up to 5, or above; ticks at the multiples of the step within the span.
// A span that is not positive and finite (all deviations equal, NaN) gives no scale.
TickScale tickScale(double low, double high);

// Label of a tick value of a scale `step` apart: fixed notation with the point and the decimals
// the step needs (0.25 steps give "0.25", 0.002 steps "0.004"); a value that rounds to zero is
// "0…" without a minus sign.
QString tickLabel(double value, double step);

// Which labels of ticks (ascending, evenly spaced `spacing` pixels apart) to show so that labels
// `labelHeight` pixels high keep at least 2 pixels apart: every k-th, k the smallest stride that
// does, counted from the tick at zero when there is one, else from the lowest tick. Ticks that
// lie on one spot (a spacing that is not positive and finite) show one label.
QVector<bool> shownTickLabels(const QVector<double>& ticks, double spacing, double labelHeight);
