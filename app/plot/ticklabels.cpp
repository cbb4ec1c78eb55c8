#include "ticklabels.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kMaxPrecision = 17;

// The smallest gap between the distinct finite ticks; 0 with fewer than two of them.
double smallestGap(const QVector<double>& ticks)
{
    QVector<double> sorted;
    sorted.reserve(ticks.size());
    for (double t : ticks)
        if (std::isfinite(t))
            sorted.append(t);
    std::sort(sorted.begin(), sorted.end());
    double gap = 0.0;
    for (int i = 1; i < sorted.size(); ++i) {
        const double d = sorted[i] - sorted[i - 1];
        if (d > 0.0 && (gap == 0.0 || d < gap))
            gap = d;
    }
    return gap;
}

} // namespace

int tickLabelPrecision(const QVector<double>& ticks, QChar format, int precision)
{
    precision = std::max(0, precision);
    const double gap = smallestGap(ticks);
    if (!(gap > 0.0) || !std::isfinite(gap))
        return precision;
    const char f = format.toLatin1() ? format.toLatin1() : 'g';
    const double tolerance = gap / 100.0;
    for (int p = precision; p <= kMaxPrecision; ++p) {
        // The digits alone decide, whatever the locale's separators.
        const bool readsBack = std::all_of(ticks.begin(), ticks.end(), [&](double t) {
            return !std::isfinite(t) || std::abs(QString::number(t, f, p).toDouble() - t) <= tolerance;
        });
        if (readsBack)
            return p;
    }
    return std::max(precision, kMaxPrecision);
}

QVector<QString> tickLabelTexts(const QVector<double>& ticks, const QLocale& locale, QChar format, int precision,
                                const QString& suffix)
{
    const int p = tickLabelPrecision(ticks, format, precision);
    const char f = format.toLatin1() ? format.toLatin1() : 'g';
    QVector<QString> texts;
    texts.reserve(ticks.size());
    for (double t : ticks)
        texts.append(locale.toString(t, f, p) + suffix);
    return texts;
}

QVector<QString> tickLabelTexts(const QCPRange& range, double step, const QLocale& locale, QChar format,
                                int precision, const QString& suffix)
{
    QVector<double> ticks;
    if (step > 0.0 && std::isfinite(step) && std::isfinite(range.lower) && std::isfinite(range.upper)) {
        const double first = std::ceil(range.lower / step - 1e-9);
        const double last = std::floor(range.upper / step + 1e-9);
        for (double i = first; i <= last && ticks.size() < 10000; i += 1.0)
            ticks.append(i * step);
    }
    return tickLabelTexts(ticks, locale, format, precision, suffix);
}

QVector<QString> DistinctLabelTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                                        QChar formatChar, int precision)
{
    return QCPAxisTicker::createLabelVector(ticks, locale, formatChar,
                                            tickLabelPrecision(ticks, formatChar, precision));
}

bool axisHasRepeatedTickLabels(const QCPAxis* axis)
{
    if (!axis)
        return false;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i)
        for (int j = i + 1; j < ticks.size() && j < labels.size(); ++j)
            if (ticks[i] != ticks[j] && labels[i] == labels[j])
                return true;
    return false;
}
