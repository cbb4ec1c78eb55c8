#pragma once

#include <displayunit.h>

#include <QPointF>
#include <QString>

// How the extra geometry writes what it measured, in the display unit `unit` the numbers are
// in, with the decimals of a length in that unit (numberformat.h): never "-0.0000", never an
// exponent. Each gives noValueText ("неизвестно") when a number is not finite.

// A point: "5.0000; 1.5000мм" (x; y, the unit once at the end).
QString pointText(const QPointF& p, DisplayUnit unit);

// A line given as coefficients (c0, c1) the way the click lines keep them:
// - horizontal: y = c1, "y = 1.5000мм";
// - vertical: x = c0·y + c1, "x = 2.0000мм" (c0 = 0) or "x = 0.100000·y + 2.0000мм";
// - any other: y = c0·x + c1, "y = 0.500000·x - 1.2000мм".
// The slope is a plain ratio (six decimals), the intercept a length.
enum class LineForm { Horizontal, Vertical, Slanted };
QString lineText(LineForm form, double c0, double c1, DisplayUnit unit);
