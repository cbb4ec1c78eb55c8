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
    const QFontMetrics metrics(axis->tickLabelFont());
    const QLocale locale = axis->parentPlot() ? axis->parentPlot()->locale() : QLocale();
    const QChar format = axis->numberFormat().isEmpty() ? QChar('g') : axis->numberFormat().at(0);
    // The labels as the ticker writes them for a count (a fine step may add digits).
    auto labelsFor = [&](QVector<double>& ticks) {
        QVector<QString> labels;
        axis->ticker()->generate(axis->range(), locale, format, axis->numberPrecision(), ticks, nullptr,
                                 &labels);
        return labels;
    };
    int labelSize = 0;
    if (horizontal) {
        QVector<double> ticks;
        for (const QString& text : labelsFor(ticks))
            labelSize = std::max(labelSize, metrics.horizontalAdvance(text));
    } else {
        labelSize = metrics.height();
    }
    // A label and half as much room again each (the ticker rounds to "nice" steps, which may
    // give one tick more or less than asked), then fewer while the labels it gives would come
    // closer than kTickLabelGap pixels.
    int count = std::clamp(int(length / (1.5 * std::max(1, labelSize))), 2, 5);
    for (;; --count) {
        axis->ticker()->setTickCount(count);
        if (count <= 2)
            break;
        QVector<double> ticks;
        const QVector<QString> labels = labelsFor(ticks);
        QVector<double> centres;
        QVector<double> sizes;
        for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
            if (labels[i].isEmpty())
                continue;
            const QRect box = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
            centres.append(axis->coordToPixel(ticks[i]));
            sizes.append(horizontal ? box.width() + 2.0 : box.height());
        }
        // Labels left empty show the ticker thinned them: the count was too high.
        const bool thinned =
            std::any_of(labels.begin(), labels.end(), [](const QString& t) { return t.isEmpty(); });
        if (!thinned && !tickLabelsCrowd(centres, sizes, kTickLabelGap))
            break;
    }
}

QString axisUnitSuffix(int axisUnit)
{
    return DisplayUnit::fromSetting(axisUnit).tickSuffix();
}
