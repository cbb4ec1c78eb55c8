/*
 * Hit-tests a pixel against QCustomPlot curves. nearestCurveHit scans the guarded curves in order,
 * keeps the best hit by whole-pixel distance, and reads the data index from the selection details
 * that the hit test fills in.
 */
#include "curvehit.h"

#include <qcustomplot.h>

#include <cmath>

bool curveHitReplacesBest(double bestDistance, double distance)
{
    // Only the stored best distance is truncated; the new distance is compared as it is.
    return distance < std::trunc(bestDistance);
}

CurveHit nearestCurveHit(const QList<QPointer<QCPCurve>>& curves, const QPoint& pos, double maxDistance)
{
    CurveHit best;
    // This is read only once best.curve is set, so the first accepted hit is always taken.
    double bestDistance = 0;
    for (const QPointer<QCPCurve>& guarded : curves) {
        QCPCurve* curve = guarded.data();
        if (!curve || curve->selectable() == QCP::stNone)
            continue;
        QVariant details;
        const double distance = curve->selectTest(pos, true, &details);
        if (distance < 0 || (maxDistance >= 0 && distance >= maxDistance))
            continue;
        if (best.curve && !curveHitReplacesBest(bestDistance, distance))
            continue;
        best.curve = curve;
        best.distance = distance;
        // The first data range of the reported selection starts at the nearest point's index.
        best.index = details.value<QCPDataSelection>().dataRange(0).begin();
        bestDistance = std::trunc(distance);
    }
    return best;
}

int curveIndexAt(const QCPCurve* curve, const QPoint& pos)
{
    if (!curve)
        return 0;
    QVariant details;
    curve->selectTest(pos, true, &details);
    const QCPDataSelection selection = details.value<QCPDataSelection>();
    return selection.isEmpty() ? 0 : selection.dataRange(0).begin();
}
