#pragma once

#include <QPointF>
#include <qcustomplot.h>

struct SelectionStep;

// A data point of a plotted curve by index, as the selection marker gives it.
struct CurvePointRef {
    int index = -1;
    QCPCurve* curve = nullptr;
};

// True when the reference names an existing data point (a curve and an index inside it).
bool isOnCurve(const CurvePointRef& ref);

// Key (x) and value (y) of point `index` of `curve`, in plot coordinates; 0.0 for a null curve,
// a negative index or one not below the point count. Never reads outside the curve's data.
double curvePointKey(QCPCurve* curve, const int& index);
double curvePointValue(QCPCurve* curve, const int& index);
// (key, value) of the referenced point; (0, 0) under the same conditions.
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
