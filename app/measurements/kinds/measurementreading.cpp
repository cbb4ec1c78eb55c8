/*
 * Builds the key under which readings are averaged from a type's quantity kind and a unit, and
 * splits that key back into its unit.
 */
#include "measurementreading.h"

#include "emeasurements.h"

QString quantityKind(int type)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(type);
    return info ? QString::fromUtf8(info->quantity) : QString();
}

QString quantityKey(int type, const QString& unit)
{
    const QString kind = quantityKind(type);
    if (kind.isEmpty() || unit.isEmpty())
        return QString();
    return kind + QLatin1Char(' ') + unit;
}

QString quantityUnit(const QString& key)
{
    // Kinds hold no blank, so the first blank ends the kind.
    const int blank = key.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : key.mid(blank + 1);
}
