#pragma once

#include <QtGlobal>

class QCPAbstractPlottable;

// One selection step of a measurement: the data-index range [begin, end) that the operator
// selected on one plottable. A step started in advance (Measurement::nextStep) has no
// plottable until its first selection change arrives.
struct SelectionStep {
    qint64 begin = 0;
    qint64 end = 0;
    QCPAbstractPlottable* plottable = nullptr;
};
