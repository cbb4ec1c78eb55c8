#pragma once

#include "ticklabels.h"

#include <qcustomplot.h>

#include <QString>

// The plot's ticker (labels never repeat) with a text appended to every tick label (a display
// unit).
class SuffixAxisTicker : public DistinctLabelTicker
{
public:
    SuffixAxisTicker() = default;

    // Takes effect at the next replot.
    void setLabelSuffix(const QString& suffix) { mLabelSuffix = suffix; }
    QString labelSuffix() const override { return mLabelSuffix; }

private:
    QString mLabelSuffix;
};

// Puts the suffix on the axis's tick labels, installing a SuffixAxisTicker (with the tick count
// and origin of the current ticker, fitted to the axis) when the axis has none yet. Null axis:
// nothing.
void setAxisLabelSuffix(QCPAxis* axis, const QString& suffix);

// Asks the axis's ticker for as many ticks (2 to 5) as labels as wide as the widest end of the
// axis's range fit side by side along the axis, with room between them, so that the labels of a
// narrow plot never overlap. Takes effect at the next tick computation (call it before a replot;
// the profile window does on every one). Null axis, or an axis not laid out yet: nothing.
void fitTickCountToLength(QCPAxis* axis);

// The tick-label suffix of the setting "view/axis_unit" (DisplayUnit::tickSuffix).
QString axisUnitSuffix(int axisUnit);
