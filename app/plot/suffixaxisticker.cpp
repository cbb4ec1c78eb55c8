#include "suffixaxisticker.h"

#include <displayunit.h>

#include <QFontMetrics>

#include <algorithm>

void setAxisLabelSuffix(QCPAxis* axis, const QString& suffix)
{
    if (!axis)
        return;
    QSharedPointer<QCPAxisTicker> current = axis->ticker();
    if (auto* ticker = dynamic_cast<SuffixAxisTicker*>(current.data())) {
        ticker->setLabelSuffix(suffix);
        return;
    }
    QSharedPointer<SuffixAxisTicker> ticker(new SuffixAxisTicker);
    if (current) {
        ticker->setTickCount(current->tickCount());
        ticker->setTickOrigin(current->tickOrigin());
        ticker->setTickStepStrategy(current->tickStepStrategy());
    }
    ticker->setLabelSuffix(suffix);
    ticker->setAxis(axis);
    axis->setTicker(ticker);
}

void fitTickCountToLength(QCPAxis* axis)
{
    if (!axis || !axis->ticker() || !axis->axisRect())
        return;
    const bool horizontal = axis->orientation() == Qt::Horizontal;
    const int length = horizontal ? axis->axisRect()->width() : axis->axisRect()->height();
    if (length <= 0)
        return;
    int labelSize = 0;
    const QFontMetrics metrics(axis->tickLabelFont());
    if (horizontal) {
        const QLocale locale = axis->parentPlot() ? axis->parentPlot()->locale() : QLocale();
        const QChar format = axis->numberFormat().isEmpty() ? QChar('g') : axis->numberFormat().at(0);
        // The labels as the ticker writes them now: a fine step may add digits.
        QVector<double> ticks;
        QVector<QString> labels;
        axis->ticker()->generate(axis->range(), locale, format, axis->numberPrecision(), ticks, nullptr,
                                 &labels);
        for (const QString& text : qAsConst(labels))
            labelSize = std::max(labelSize, metrics.horizontalAdvance(text));
    } else {
        labelSize = metrics.height();
    }
    // A label and half as much room again each (the ticker rounds to "nice" steps, which may
    // give one tick more or less than asked).
    const int fit = int(length / (1.5 * std::max(1, labelSize)));
    axis->ticker()->setTickCount(std::clamp(fit, 2, 5));
}

QString axisUnitSuffix(int axisUnit)
{
    return DisplayUnit::fromSetting(axisUnit).tickSuffix();
}
