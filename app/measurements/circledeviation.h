#pragma once

#include "deviationmath.h"

#include <QVector>

// Steps shared by the circle deviations.

// The least-squares (hyper) circle through the points of all runs together; false when the
// runs hold no points or the fit is not finite (collinear points).
bool fitCircle(const QVector<CurveRun>& runs, QPointF* centre, double* radius);

// The sliding median over the filter window of the current display unit; each filtered value
// is drawn at its window's x shifted by the window (the surplus abscissas are dropped).
void filterSeries(DeviationSeries& series);
