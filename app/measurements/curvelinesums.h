#pragma once

#include "deviationmath.h"

#include <qcustomplot.h>

// The least-squares line of a long stretch of a plotted curve, its points' extent and the range
// of its residuals, without a pass over its points: the moments, the extent (linemoments.h) and
// the lower and upper convex hull of each block of 4096 points of the curve are kept, each block
// worked out the first time a stretch covers it, and a stretch joins the blocks it covers with
// its two partial ends. What is kept belongs to the curve's points as they were: a change of
// them (counted by `markPointsChanged`, curveindex.h, or seen in the curve's fingerprint) drops
// it. Kept for the last few curves asked about (one thread at a time).
//
// The line found is the one a short stretch's pass finds (sums about the stretch's own means,
// lineResiduals) up to the last bits of its coefficients;
// the extent is the points' own; the range (`ranged`, for finite points and a finite line) is
// the residuals' of the points at the hulls' extremes, each worked out as LineResiduals does.
// False, with nothing set, when the curve does not hold the points [first, last).
bool curveStretch(const QCPCurve* curve, const QCPCurveData* first, const QCPCurveData* last,
                  KnownStretch* known);
