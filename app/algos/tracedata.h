#pragma once

#include <QVector>

// A set of equally long columns of doubles: column 0 the x position along the trace,
// column 1 the probe height, column 2 (contour traces) the console height; micrometres.
using TraceData = QVector<QVector<double>>;
