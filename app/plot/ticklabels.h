#pragma once

#include <qcustomplot.h>

#include <QPointer>
#include <QString>
#include <QVector>

// Tick labels an operator reads at a glance: fixed notation with the point (numberformat.h),
// as many decimals as the tick step needs and no more (0.25 steps give two, 1000 steps none,
// whatever the axis's own number format says), never two ticks written alike, at least two
// labelled ticks on an axis, and no two labels closer than kTickLabelGap pixels.

// Pixels kept free between two neighbouring tick labels.
constexpr int kTickLabelGap = 8;

// The fewest decimals with which every finite tick's fixed label reads back within 1/100 of
// the smallest gap between the ticks, at least `precision` (at most 17). Fewer than two
// distinct finite ticks keep the given precision.
int tickLabelPrecision(const QVector<double>& ticks, QChar format, int precision);

// The fixed labels of ticks `step` apart (decimals: the step's and tickLabelPrecision's),
// each followed by the suffix.
QVector<QString> tickLabelTexts(const QVector<double>& ticks, double step, const QString& suffix = QString());

// The ticks of a range at the multiples of step (the range's ends included when they are
// multiples), then their labels as above. A step that is not positive and finite gives none.
QVector<QString> tickLabelTexts(const QCPRange& range, double step, const QString& suffix = QString());

// The next readable step above (up true) or below a step: 1, 2, 2.5 and 5 times a power of
// ten. A step that is not positive and finite is returned as it is.
double neighbourTickStep(double step, bool up);

// Whether two neighbouring labels, centred at `centres` (pixels along the axis, ascending or
// descending) with extents `sizes` along the axis, come closer than `gap` pixels.
bool tickLabelsCrowd(const QVector<double>& centres, const QVector<double>& sizes, double gap);

// Which of the labels to keep so that no two kept neighbours come closer than `gap` pixels:
// every label, else every second, third … label, starting where the most are kept (the first
// label on a tie). Always at least one label when there are any.
QVector<bool> spacedTickLabels(const QVector<double>& centres, const QVector<double>& sizes, double gap);

// The ticker of every PlotWidget axis: the library's nice steps, then a finer step while fewer
// than two labels would show (ticks in the range whose labels the widget's border does not cut)
// and a coarser one while the labels of the axis it is set on would crowd and two still show
// (setAxis; without an axis laid out, no thinning), and the labels above. Labels that would
// still crowd (a short axis, long labels) are left empty (spacedTickLabels), their ticks kept.
// The ticks are computed before the plot lays its axes out: `laidOutAnew` tells that the axis's
// length changed since (PlotWidget then computes them again).
class DistinctLabelTicker : public QCPAxisTicker
{
public:
    DistinctLabelTicker() = default;

    // The axis whose length and tick-label font the labels must fit. Null: none.
    void setAxis(QCPAxis* axis) { mAxis = axis; }
    QCPAxis* axis() const { return mAxis.data(); }
    // The axis's length differs from the one its ticks were computed for.
    bool laidOutAnew() const;

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;
    // The text after every label (a unit); none here.
    virtual QString labelSuffix() const { return QString(); }

private:
    // Whether the labels drawn would crowd on the axis; false without a laid-out axis.
    bool crowded(const QVector<double>& ticks, const QVector<QString>& labels) const;
    // The ticks whose labels the library draws: whole inside the plot's viewport along the axis
    // (it leaves out a label the widget's border would cut); every tick without a laid-out axis.
    QVector<int> shownTicks(const QVector<double>& ticks, const QVector<QString>& labels) const;

    // The axis's length along itself, pixels (0 without a laid-out axis).
    int axisLength() const;

    QPointer<QCPAxis> mAxis;
    double mStep = 0.0;
    int mLength = -1; // the axis's length when the ticks were computed last
};

// Two distinct ticks of the axis's current tick vector with the same label text (empty labels
// aside): false when there are none. For tests and checks of every axis of a window after a
// replot.
bool axisHasRepeatedTickLabels(const QCPAxis* axis);

// Whether two neighbouring labels the axis draws (non-empty, whole inside the plot's viewport)
// come closer than `gap` pixels after its last layout. For tests and checks after a replot.
bool axisTickLabelsCrowd(const QCPAxis* axis, double gap = kTickLabelGap);
