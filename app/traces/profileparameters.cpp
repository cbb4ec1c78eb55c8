#include "profileparameters.h"

#include "constants.h"
#include "parameters.h"

#include <QHash>

#include <cmath>

const QString tooShortTraceText = QStringLiteral("Недостаточная длина измерения");

ProfileParamFunction profileParamFunction(const QString& name)
{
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
    if (name.startsWith(QLatin1Char('R')))
        return 0;
    if (name.startsWith(QLatin1Char('W')))
        return 1;
    return 2;
}

QString formatParamText(const QVector<double>& values)
{
    if (values.isEmpty())
        return QString();
    double sum = 0.0;
    for (double v : values)
        sum += v;
    const double count = values.size();
    const double mean = sum / count;
    if (values.size() == 1)
        return QString::number(mean, 'f', 3);
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / count);
    return QString::number(mean, 'f', 3) + QStringLiteral("±") + QString::number(sd, 'f', 3) +
           QStringLiteral("(") + QString::number(100.0 * sd / mean, 'f', 2) + QStringLiteral("%) мкм");
}

QString ProfileParamValue::text() const
{
    switch (state) {
    case Computed:
        return formatParamText(values);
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
