#pragma once

#include <QPointer>
#include <QtGlobal>

class QCPAbstractPlottable;

// One selection step of a measurement: the data-index range [begin, end) that the operator
// selected on one plottable. A step started in advance (Measurement::nextStep) has no
// plottable until its first selection change arrives. The plottable is guarded: a step taken
// on a curve that was deleted since (another measurement's reference point) holds none, so it
// is never read.
struct SelectionStep {
    qint64 begin = 0;
    qint64 end = 0;
    QPointer<QCPAbstractPlottable> plottable;
};
