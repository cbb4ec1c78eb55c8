#pragma once

#include <qcustomplot.h>

#include <QString>

// The library's default ticker with a text appended to every tick label (a display unit).
class SuffixAxisTicker : public QCPAxisTicker
{
public:
    SuffixAxisTicker() = default;

    // Takes effect at the next replot.
    void setLabelSuffix(const QString& suffix) { mLabelSuffix = suffix; }
    QString labelSuffix() const { return mLabelSuffix; }

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    QString mLabelSuffix;
};

// Puts the suffix on the axis's tick labels, installing a SuffixAxisTicker (with the tick count
// and origin of the current ticker) when the axis has none yet. Null axis: nothing.
void setAxisLabelSuffix(QCPAxis* axis, const QString& suffix);

// The tick-label suffix of the setting "view/axis_unit": 0 " мм", 1 " мкм", 2 " нм";
// any other value gives " мм".
QString axisUnitSuffix(int axisUnit);
