#pragma once

#include <QPointF>
#include <QVector>

class Measurement;
class PlotWidget;

// What the window's derived geometry reads of the measurement families: the intersection
// points of two finished elements (by their geometry kinds), the line coefficients of a line element,
// a finished line built from coefficients, and whether a plot holds an imported drawing.

// The intersection points of `other` (the earlier element) with `current`, in the order the
// pairing rules give; empty when the pair has no rule or the elements do not meet, and when
// an element has no finite geometry.
QVector<QPointF> intersectionPoints(Measurement* other, Measurement* current);
// The two line coefficients of a line element (horizontal, vertical, two-point or mean line);
// false for any other.
bool lineCoefficientsOf(Measurement* m, double* first, double* second);
// A finished horizontal, vertical or two-point line (by its tool code) with the given
// coefficients; null for another type.
Measurement* createFinishedLine(int type, PlotWidget* plot, double first, double second);
// True while the plot holds an imported drawing with at least one element.
bool plotHoldsDrawing(PlotWidget* plot);
