#pragma once

#include <QVector>

// Column store of a trace: column 0 the position x, column 1 the probe height, column 2
// (contour traces only) the console height, all in micrometres. Row j is the j-th value of
// every column.
using TraceData = QVector<QVector<double>>;
