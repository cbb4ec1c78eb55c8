#pragma once

// Column store of a trace: column 0 the position x, column 1 the probe height, column 2
// (contour traces only) the console height, all in micrometres. Row j is the j-th value of
// every column. Declared once, with the numeric library that works on it.
#include "../algos/tracedata.h"
