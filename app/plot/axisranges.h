#pragma once

#include <qcustomplot.h>

// Axis ranges where the data alone give none or a misleading one: a percent axis kept inside
// 0 … 100 %, a flat trace's heights opened to a small range around them.

// The range of a percent axis (a histogram's bars, a bearing ratio) over data from `lower` to
// `upper`: inside 0 … 100 % and at least `least` percent wide (widened up from the data's start,
// or down from 100 %); data without a finite extent (nothing plotted) give 0 … 100 %.
QCPRange percentAxisRange(double lower, double upper, double least);

// A range with no extent of its own (the heights of a flat trace, within rounding) opened to
// `half` on each side of its centre; any other range, or a `half` that is not positive and
// finite, as it is.
QCPRange openedRange(const QCPRange& range, double half);

// The extent of what the visible plottables show along the axis (as keys or values); false in
// `found` when they show nothing.
QCPRange shownDataRange(const QCPAxis* axis, bool* found);

// The axis set to the percent range of the data it shows (percentAxisRange). Null axis: nothing.
void fitPercentAxis(QCPAxis* axis, double least);
