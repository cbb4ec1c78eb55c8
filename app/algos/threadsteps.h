#pragma once

#include "rms.h"
#include "tracedata.h"

#include <QPointF>
#include <QVector>

// One pitch step of a screw thread: between two consecutive rising crossings of the mean line.
struct ThreadStep {
    double length = 0; // x of the end crossing minus x of the start crossing
    QPointF end;       // crossing that ends the step (x, height)
    QPointF start;     // crossing that starts it
};

namespace Algos
{

// Pitch steps of a thread profile (column 0 x, column 1 height) about the mean line: the
// distances between consecutive rising crossings, keeping those within 10 % of the nominal
// pitch. meanStep is their mean, NaN when no step is kept.
void threadSteps(const TraceData& profile, const RMS& line, double pitch, double& meanStep,
                 QVector<ThreadStep>& steps);

// The profile minus its moving average over the x-window [x − W, x + W) with
// W = halfWidth / scale; column 0 is kept. Assumes increasing x.
TraceData subtractMovingAverage(const TraceData& profile, double scale, double halfWidth);

} // namespace Algos
