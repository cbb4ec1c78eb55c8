#pragma once

#include "curvepoints.h"

// Logs "<class> started in (x,y)" with the left point's coordinates ("%f"), or "<class> started"
// while the measurement has no point yet.
void logDistanceStart(const char* className, const CurvePointRef* left);
