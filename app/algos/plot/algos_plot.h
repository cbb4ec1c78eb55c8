#pragma once

#include "tracedata.h"

#include <QVector>
#include <qcustomplot.h>
#include <vector>

// Overloads of the numeric library over plot curve points (key as x, value as y).
// Ranges are [first, last).
namespace Algos
{

// Number of whole sampling lengths (0 to 5) between the keys of two curve points.
int samplingLengthCount(const QCPCurveData& first, const QCPCurveData& last, double cutoff);
// Sampling-length windows of a range of curve points, as groups of pointers into the range.
std::vector<std::vector<const QCPCurveData*>> splitBySamplingLength(const QCPCurveData* first,
                                                                    const QCPCurveData* last, double cutoff);

// Hyper circle fit of the curve points of all ranges [starts[i], ends[i]) taken together.
void hyperCircleFit(const QVector<const QCPCurveData*>& starts, const QVector<const QCPCurveData*>& ends,
                    double* centre, double* radius);
// Circle fit of one range of curve points.
void circleFit(const QCPCurveData* first, const QCPCurveData* last, double* centre, double* radius);
// Circle fit of two ranges taken as one set (two selected arcs).
void circleFit(const QCPCurveData* first1, const QCPCurveData* last1, const QCPCurveData* first2,
               const QCPCurveData* last2, double* centre, double* radius);

// Curve points minus their moving average over a window of full width width/scale centred on
// each point, narrowed near both ends to the same number of points on each side.
TraceData subtractMovingAverage(const QCPCurveData* first, const QCPCurveData* last, double scale,
                                double width);

} // namespace Algos
