#pragma once

#include "drawingmodel.h"

// The alignment of a drawing with a trace after the two clicks. E is the fit error, the sum of
// the points' distances to the drawing (drawingFitError). Both searches change the drawing in
// place and return the error they end with.

// Turns the drawing about `centre`: first by 180° when that does not raise E, then a pattern
// search from ±90° halving down to 0.001°.
double fitDrawingRotation(Drawing& drawing, const QPointF& centre, const QVector<QPointF>& points);
// Shifts the drawing vertically, then horizontally: a pattern search from ±`startStep` (1 mm
// in the display unit) halving while the step is above 0.001 display units.
double fitDrawingShift(Drawing& drawing, double startStep, const QVector<QPointF>& points);
