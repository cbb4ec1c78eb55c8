#pragma once

#include <QPointF>
#include <QPointer>
#include <qcustomplot.h>

struct SelectionStep;

// A measured data point of a plotted curve: the curve (guarded) and the index the selection
// marker gave, and the coordinates read there last. While the curve lives and holds the index,
// the point follows the curve's data (a levelled trace, a reference point that its measurement
// moved); once the curve is gone (another measurement's reference point deleted with its owner)
// or no longer holds the index, the point keeps the coordinates read last. It never reads a
// curve that was deleted.
struct CurvePointRef {
    int index = -1;
    QPointer<QCPCurve> curve;
    // The last coordinates read from the curve (plot coordinates); valid when `measured`.
    // Refreshed by every read while the curve holds the point.
    mutable QPointF last;
    mutable bool measured = false;
};

// The point `index` of `curve` as the marker gives it, its coordinates read now (none for a
// null curve or an index outside it).
CurvePointRef curvePointRef(QCPCurve* curve, qint64 index);

// True when the reference names an existing data point (a live curve and an index inside it).
bool isOnCurve(const CurvePointRef& ref);
// True when the point has coordinates: it is on its curve, or was read there before.
bool hasPosition(const CurvePointRef& ref);

// Key (x) and value (y) of point `index` of `curve`, in plot coordinates; 0.0 for a null curve,
// a negative index or one not below the point count. Never reads outside the curve's data.
double curvePointKey(QCPCurve* curve, const int& index);
double curvePointValue(QCPCurve* curve, const int& index);
// (key, value) of the referenced point, read from its curve while the curve holds it (and kept
// as the last coordinates), else the last coordinates read; (0, 0) for a point never read.
QPointF curvePoint(const CurvePointRef& ref);

// The data point of a curve at a selection index, the index limited to the curve's points
// (0 … count − 1), so a step's end (one past its range) reads the curve's last point.
// A default point (t, key and value 0) for a null or empty curve.
QCPCurveData curveDataAt(QCPCurve* curve, qint64 index);

// The points of one selection step as a pointer range into its curve's data, ready for the
// numeric library's fits. Begin and end are limited to 0 … count; a reversed range, a step
// without a curve or an empty curve gives an empty range (first == last, both null).
struct CurveRange {
    QCPCurve* curve = nullptr;
    const QCPCurveData* first = nullptr;
    const QCPCurveData* last = nullptr;
    int size() const { return int(last - first); }
    bool isEmpty() const { return first == last; }
    // First point and last point of the range (the range must not be empty).
    const QCPCurveData& front() const { return *first; }
    const QCPCurveData& back() const { return *(last - 1); }
};
CurveRange curveRange(const SelectionStep& step);
