#pragma once

#include "drawingmodel.h"

#include <workcontrol.h>

// The alignment of a drawing with a trace after the two clicks. A `WorkControl` given to a
// search learns its progress (the steps halved so far against those it usually takes: the turn
// the first 30 %, the shift the rest) and ends it at its next probe once stopped. E is the fit error, the sum
// of the points' distances to the drawing (drawingFitError). Both searches change the drawing in place and
// return the error they end with.

// Turns the drawing about `centre`: first by 180° when that does not raise E, then a pattern
// search from ±90° halving down to 0.001°.
double fitDrawingRotation(Drawing& drawing, const QPointF& centre, const QVector<QPointF>& points,
                          WorkControl* control = nullptr);
// Shifts the drawing vertically, then horizontally: pattern searches from ±`startStep` (1 mm in
// the unit of the points) halving down to `startStep` · `kShiftFitResolution`; the pair runs again
// (the two directions are not independent) from twice the distance the last round moved the
// drawing, while that is above the finest step, at most `kShiftFitRounds` times. The resolution
// is relative, so the fit comes out the same in every unit: 1e-7 mm.
double fitDrawingShift(Drawing& drawing, double startStep, const QVector<QPointF>& points,
                       WorkControl* control = nullptr);
constexpr double kShiftFitResolution = 1e-7;
constexpr int kShiftFitRounds = 8;
