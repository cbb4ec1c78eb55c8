/*
 * Turns numbers into display text: fixed notation with the minus dropped from zero, decimals that
 * depend on the unit, degrees-minutes-seconds, and Russian noun agreement.
 */
#include "numberformat.h"

#include "constants.h"

#include <algorithm>
#include <cmath>

QString fixedNumberText(double v, int decimals)
{
    if (!std::isfinite(v))
        return noValueText;
    decimals = std::clamp(decimals, 0, 17);
    QString text = QString::number(v, 'f', decimals);
    // "-0.000" says nothing the operator could use: a value that rounds to zero is zero.
    if (text.startsWith(QLatin1Char('-'))) {
        const bool allZero = std::all_of(text.begin() + 1, text.end(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('.');
        });
        // Example: -0.00004 with 4 decimals gives "-0.0000", which loses its minus.
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

int lengthDecimals(DisplayUnit unit, int millimetreDecimals)
{
    // Three decimals fewer for each unit code: code 1 with 4 millimetre decimals gives 1, and code
    // 2 gives max(0, -2) = 0.
    return std::max(0, millimetreDecimals - 3 * int(unit.code()));
}

QString lengthText(double v, DisplayUnit unit, int millimetreDecimals)
{
    const QString number = fixedNumberText(v, lengthDecimals(unit, millimetreDecimals));
    if (!std::isfinite(v))
        return number;
    return number + unit.suffix();
}

QString degreesMinutesSecondsText(double degrees)
{
    if (!std::isfinite(degrees))
        return noValueText;
    // Whole seconds, rounded, carried into minutes and degrees.
    const long long total = std::llround(degrees * 3600.0);
    const long long t = std::llabs(total);
    return (total < 0 ? QStringLiteral("-") : QString()) + QString::number(t / 3600) + QStringLiteral("° ") +
           QString::number((t % 3600) / 60) + QStringLiteral("' ") + QString::number(t % 60) +
           QStringLiteral("''");
}

int decimalsForStep(double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    for (int d = 0; d < 12; ++d) {
        const double scaled = step * std::pow(10.0, d);
        // The tolerance is relative to the scaled value. For 0.25 the scaled values are 0.25, 2.5,
        // then 25, which is whole at d = 2.
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
            return d;
    }
    return 12;
}

QString russianPlural(long long n, const QString& one, const QString& few, const QString& many)
{
    const long long a = n < 0 ? -n : n;
    const long long lastTwo = a % 100;
    const long long last = a % 10;
    // The teens are checked first: 112 ends in 12, so it takes `many` even though its last digit
    // is 2.
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}
