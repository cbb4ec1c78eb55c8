#pragma once

#include "curvepyramid.h"

#include <qcustomplot.h>

#include <QtGlobal>

// Passes over all points of a long curve on parallelFor's threads, each giving exactly what the
// one-thread pass gives (the same value, the same point kept among equal ones).
namespace CurveScan
{

// A sum over the points' bytes as 64-bit words that changes when any of them changes: a, the
// plain sum, and b, the sum of its running values, folded into one number (0 for no points).
quint64 checksum(const QCPCurveDataContainer& data);

// The range of the keys of the points whose value is a number, as
// QCPDataContainer::keyRange(found, QCP::sdBoth) gives it; `found` false without such a point.
QCPRange keyRange(const QCPCurveDataContainer& data, bool& found);
// The range of the values that are numbers, as QCPDataContainer::valueRange(found, QCP::sdBoth)
// gives it without a key range.
QCPRange valueRange(const QCPCurveDataContainer& data, bool& found);

// What the passes give for one set of points: worked out once where the points are made (on a
// worker) and kept with them, so the window's thread takes them without a pass of its own.
struct Summary {
    quint64 checksum = 0;
    QCPRange keyRange, valueRange;
    bool keyFound = false, valueFound = false;
    // The extent of the points whose key and value are both finite (`finiteFound` false without one).
    bool finiteFound = false;
    double finiteKeyMin = 0, finiteKeyMax = 0, finiteValueMin = 0, finiteValueMax = 0;
    // The points' extremes by blocks, for a curve of kPyramidFrom points or more (else null).
    std::shared_ptr<const CurvePyramid> pyramid;
};
constexpr int kPyramidFrom = 1 << 14;
Summary summarize(const QCPCurveDataContainer& data);

} // namespace CurveScan
