#include "suffixaxisticker.h"

QString SuffixAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    return locale.toString(tick, formatChar.toLatin1(), precision) + mLabelSuffix;
}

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
    axis->setTicker(ticker);
}

QString axisUnitSuffix(int axisUnit)
{
    switch (axisUnit) {
    case 1:
        return QStringLiteral(" мкм");
    case 2:
        return QStringLiteral(" нм");
    default:
        return QStringLiteral(" мм");
    }
}
