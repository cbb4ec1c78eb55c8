/*
 * Maps profile-parameter names to the numeric library's functions and derives each name's profile
 * kind and unit. It also turns a parameter's values into the text that is shown. profileParamUnit
 * checks the name table first, so an unknown name gets no unit. ProfileParamValue::text picks
 * formatParamText or a fixed text by state, and roundedAsShown converts numbers the same way the
 * texts do.
 */
#include "profileparameters.h"

#include "constants.h"
#include "numberformat.h"
#include "parameters.h"

#include <QHash>

#include <cmath>

const QString tooShortTraceText = QStringLiteral("Недостаточная длина измерения");

ProfileParamFunction profileParamFunction(const QString& name)
{
    // Built once, on the first call; the language initializes a function-local static only once,
    // even across threads. The names go in as UTF-8 so that the Δ names match.
    static const QHash<QString, ProfileParamFunction> table = [] {
        QHash<QString, ProfileParamFunction> t;
        const auto add = [&t](std::initializer_list<const char*> names, ProfileParamFunction f) {
            for (const char* n : names)
                t.insert(QString::fromUtf8(n), f);
        };
        add({"Ra", "Wa", "Pa"}, &Algos::calcRa);
        add({"Rmax", "Wmax", "Pmax"}, &Algos::calcRmax);
        add({"Rp", "Wp", "Pp"}, &Algos::calcRp);
        add({"Rv", "Wv", "Pv"}, &Algos::calcRv);
        add({"Rz", "Wz", "Pz"}, &Algos::calcRz);
        add({"R3z"}, &Algos::calcR3z);
        add({"Rc", "Wc", "Pc"}, &Algos::calcRc);
        add({"Rt", "Wt", "Pt"}, &Algos::calcRt);
        add({"Rq", "Wq", "Pq"}, &Algos::calcRq);
        add({"Rsk", "Wsk", "Psk"}, &Algos::calcRsk);
        add({"Rku", "Wku", "Pku"}, &Algos::calcRku);
        add({"RSm", "WSm", "PSm"}, &Algos::calcRSm);
        add({"RΔq", "WΔq", "PΔq"}, &Algos::calcRDeltaQ);
        add({"RΔa", "WΔa", "PΔa"}, &Algos::calcRDeltaA);
        add({"D"}, &Algos::calcD);
        return t;
    }();
    return table.value(name, nullptr);
}

int profileKindOfParam(const QString& name)
{
    // Only the first letter decides: "RSm" gives 0, while "PΔq" and "D" give 2.
    if (name.startsWith(QLatin1Char('R')))
        return 0;
    if (name.startsWith(QLatin1Char('W')))
        return 1;
    return 2;
}

QString profileParamUnit(const QString& name)
{
    // The table check comes first, so a name that is not in the table gets no unit even when its
    // ending matches one of the tests below.
    if (!profileParamFunction(name))
        return QString();
    if (name.endsWith(QStringLiteral("sk")) || name.endsWith(QStringLiteral("ku")))
        return QString();
    if (name.endsWith(QStringLiteral("Δq")) || name.endsWith(QStringLiteral("Δa")))
        return QStringLiteral("°");
    if (name == QLatin1String("D"))
        return QStringLiteral("1/см");
    return QStringLiteral("мкм");
}

QString formatParamText(const QVector<double>& values, const QString& unit)
{
    if (values.isEmpty())
        return QString();
    double sum = 0.0;
    for (double v : values)
        sum += v;
    const double count = values.size();
    const double mean = sum / count;
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    // This is the population spread, dividing by the count rather than count − 1. For 0.8 and 1.0
    // the mean is 0.9, the spread 0.1 and the relative spread 100·0.1/0.9 ≈ 11.11%.
    const double sd = std::sqrt(squares / count);
    if (!std::isfinite(mean) || !std::isfinite(sd))
        return noValueText;
    QString text = fixedNumberText(mean, 3);
    if (values.size() > 1) {
        text += QStringLiteral("±") + fixedNumberText(sd, 3);
        // A mean of 0 makes this infinite or NaN, and the bracket is then left out.
        const double relative = 100.0 * sd / mean;
        if (std::isfinite(relative))
            text += QStringLiteral("(") + fixedNumberText(relative, 2) + QStringLiteral("%)");
    }
    if (unit.isEmpty())
        return text;
    return unit == QStringLiteral("°") ? text + unit : text + QLatin1Char(' ') + unit;
}

QString ProfileParamValue::text() const
{
    switch (state) {
    case Computed:
        return formatParamText(values, unit);
    case TooShort:
        return tooShortTraceText;
    case NoValue:
        break;
    }
    return noValueText;
}

double roundedAsShown(double value)
{
    if (!std::isfinite(value))
        return value;
    // The same conversion as the text's, so that a value on a rounding edge goes the same way.
    return QString::number(value, 'f', 3).toDouble();
}
