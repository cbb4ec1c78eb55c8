/*
 * Writes the extra geometry's points and lines as text in a display unit, giving noValueText as
 * soon as any input number is not finite.
 */
#include "geometrytext.h"

#include <constants.h>
#include <numberformat.h>

#include <cmath>

QString pointText(const QPointF& p, DisplayUnit unit)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return noValueText;
    return fixedNumberText(p.x(), lengthDecimals(unit)) + QStringLiteral("; ") + lengthText(p.y(), unit);
}

namespace
{

// "k·v + b" or "k·v - b", or "b" alone for a zero slope.
QString affineText(const QString& variable, double slope, double intercept, DisplayUnit unit)
{
    const QString slopeText = fixedNumberText(slope, 6);
    // The slope counts as zero when it prints as zero at six decimals (0.0000004 does), and abs
    // keeps a tiny negative slope from printing as "-0.000000"; the line then reads as its
    // intercept alone.
    if (fixedNumberText(std::abs(slope), 6) == fixedNumberText(0.0, 6))
        return lengthText(intercept, unit);
    const QString b = lengthText(std::abs(intercept), unit);
    // The sign is written as " - " only when the intercept's own text is negative, so an intercept
    // that rounds to zero is written with " + ".
    const bool minus = intercept < 0 && lengthText(intercept, unit).startsWith(QLatin1Char('-'));
    return slopeText + QStringLiteral("·") + variable +
           (minus ? QStringLiteral(" - ") : QStringLiteral(" + ")) + b;
}

} // namespace

QString lineText(LineForm form, double c0, double c1, DisplayUnit unit)
{
    if (!std::isfinite(c0) || !std::isfinite(c1))
        return noValueText;
    // Slanted leaves the switch and takes the y = c0·x + c1 form after it.
    switch (form) {
    case LineForm::Horizontal:
        return QStringLiteral("y = ") + lengthText(c1, unit);
    case LineForm::Vertical:
        return QStringLiteral("x = ") + affineText(QStringLiteral("y"), c0, c1, unit);
    case LineForm::Slanted:
        break;
    }
    return QStringLiteral("y = ") + affineText(QStringLiteral("x"), c0, c1, unit);
}
