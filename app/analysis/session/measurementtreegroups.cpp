#include "measurementtreegroups.h"

#include <emeasurements.h>
#include <numberformat.h>

#include <QVector>

#include <cmath>

namespace
{

const TreeGroupInfo groupTable[treeGroupCount] = {
    {TreeGroup::Lengths, "ДЛИНЫ", ":/icons/icons/hdist.png", "distances", "L"},
    {TreeGroup::Deviations, "ОТКЛОНЕНИЯ", ":/icons/icons/lineerr.png", "errors", "E"},
    {TreeGroup::Angles, "УГЛЫ", ":/icons/icons/angle.png", "angles", "α"},
    {TreeGroup::Radii, "РАДИУСЫ", ":/icons/icons/rad.png", "rads", "R"},
    {TreeGroup::Roughness, "ШЕРОХОВАТОСТИ", ":/icons/icons/Ra.png", "roughness", "r"},
    {TreeGroup::ExtraGeometry, "ДОП. ГЕОМЕТРИИ", ":/icons/icons/Horizontal_line.png", "", ""},
};

} // namespace

const TreeGroupInfo& treeGroupInfo(TreeGroup group)
{
    const int i = int(group);
    return groupTable[i >= 0 && i < treeGroupCount ? i : 0];
}

QString treeGroupTitle(TreeGroup group)
{
    return QString::fromUtf8(treeGroupInfo(group).title);
}

QString treeGroupIcon(TreeGroup group)
{
    return QString::fromUtf8(treeGroupInfo(group).icon);
}

QString treeGroupDesignation(TreeGroup group, int n)
{
    const QString letter = QString::fromUtf8(treeGroupInfo(group).letter);
    if (letter.isEmpty())
        return QString();
    return letter + QStringLiteral("_") + QString::number(n);
}

TreeGroup treeGroupForType(int type, bool* known)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(type);
    const MeasurementTreeGroup group = info ? info->group : MeasurementTreeGroup::None;
    if (known)
        *known = group != MeasurementTreeGroup::None;
    switch (group) {
    case MeasurementTreeGroup::Angles:
        return TreeGroup::Angles;
    case MeasurementTreeGroup::Radii:
        return TreeGroup::Radii;
    case MeasurementTreeGroup::Deviations:
        return TreeGroup::Deviations;
    case MeasurementTreeGroup::Roughness:
        return TreeGroup::Roughness;
    case MeasurementTreeGroup::ExtraGeometry:
        return TreeGroup::ExtraGeometry;
    case MeasurementTreeGroup::Lengths:
    case MeasurementTreeGroup::None:
        break;
    }
    return TreeGroup::Lengths;
}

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
