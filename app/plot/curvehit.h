#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>

class QCPCurve;

// The point of a curve found by a hit test at a pixel position.
struct CurveHit {
    QCPCurve* curve = nullptr;
    int index = -1;       // data index of the nearest point of `curve`
    double distance = -1; // pixel distance the hit test reported
};

// True when a hit at `distance` pixels replaces the best hit so far, whose distance was
// truncated to whole pixels when it was taken (after 2.7 px, 2.5 does not win, 1.9 does).
bool curveHitReplacesBest(double bestDistance, double distance);

// The nearest of `curves` (in their order) at the pixel position: curves that are null or not
// selectable are skipped, hit tests returning -1 are no hit, and with maxDistance ≥ 0 hits at or
// beyond it are ignored too. A later hit wins only by curveHitReplacesBest. No hit: curve null.
CurveHit nearestCurveHit(const QList<QPointer<QCPCurve>>& curves, const QPoint& pos, double maxDistance = -1);

// Data index of the point of `curve` nearest to the pixel position, as its hit test reports it;
// 0 when the hit test finds nothing (for example outside the axis rectangle).
int curveIndexAt(const QCPCurve* curve, const QPoint& pos);
