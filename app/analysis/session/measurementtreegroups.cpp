#include "measurementtreegroups.h"

#include <emeasurements.h>
#include <numberformat.h>

#include <QVector>

#include <cmath>

QString groupMeanText(const QVector<double>& values, int decimals)
{
    // A measurement that has no result yet (a NaN value) does not enter the mean.
    double sum = 0.0;
    int count = 0;
    for (double v : values) {
        if (std::isfinite(v)) {
            sum += v;
            ++count;
        }
    }
    if (count == 0)
        return QString();
    return fixedNumberText(sum / count, decimals);
}

int groupMeanDecimals(TreeGroup group, DisplayUnit unit)
{
    switch (group) {
    case TreeGroup::Lengths:
    case TreeGroup::Radii:
        return lengthDecimals(unit);
    case TreeGroup::Deviations:
        return lengthDecimals(unit, 6);
    default:
        return 4;
    }
}

QString groupMeanText(const QVector<MeasurementReading>& readings, int decimals)
{
    QString key;
    QVector<double> values;
    for (const MeasurementReading& r : readings) {
        if (!r.known)
            continue;
        // No mean of a kind without one, nor of unlike quantities or units.
        if (r.quantity.isEmpty() || (!key.isEmpty() && r.quantity != key))
            return QString();
        key = r.quantity;
        values.append(r.number);
    }
    const QString number = groupMeanText(values, decimals);
    if (number.isEmpty())
        return QString();
    // Written as its rows are: with their unit, an angle in degrees, minutes and seconds so.
    const QString unit = quantityUnit(key);
    if (unit == QStringLiteral("dms")) {
        double sum = 0.0;
        for (double v : values)
            sum += v;
        return degreesMinutesSecondsText(sum / values.size());
    }
    return number + unit;
}
