#pragma once

#include <qcustomplot.h>

#include <QChar>
#include <QLocale>
#include <QString>
#include <QVector>

// Tick labels that never repeat: an axis printed with three decimals whose ticks lie 0.0005
// apart would read 0,004 / 0,003 / 0,003 / 0,002 …; the labels get as many more digits as the
// tick step needs (all labels of an axis the same number), so every label names its own tick.

// The precision (digits after the point for 'f' and 'e', significant digits for 'g') that makes
// every finite tick's label read back within 1/100 of the smallest gap between the ticks: the
// given precision when it already does, else the smallest larger one (at most 17). Fewer than
// two distinct finite ticks keep the given precision.
int tickLabelPrecision(const QVector<double>& ticks, QChar format, int precision);

// The labels of the ticks in the locale, with the format character and at least the given
// precision (raised by tickLabelPrecision), each followed by the suffix.
QVector<QString> tickLabelTexts(const QVector<double>& ticks, const QLocale& locale, QChar format, int precision,
                                const QString& suffix = QString());

// The ticks of a range at the multiples of step (the range's ends included when they are
// multiples), then their labels as above. A step that is not positive and finite gives none.
QVector<QString> tickLabelTexts(const QCPRange& range, double step, const QLocale& locale, QChar format,
                                int precision, const QString& suffix = QString());

// The library's default ticker whose labels follow tickLabelPrecision. Every PlotWidget puts
// one on each of its axes; SuffixAxisTicker builds on it.
class DistinctLabelTicker : public QCPAxisTicker
{
public:
    DistinctLabelTicker() = default;

protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;
};

// Two distinct ticks of the axis's current tick vector with the same label text: false when
// there are none. For tests and checks of every axis of a window after a replot.
bool axisHasRepeatedTickLabels(const QCPAxis* axis);
