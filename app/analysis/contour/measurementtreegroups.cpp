/*
 * Maps the measurement tree's six groups to their row titles and icon resources, places a
 * measurement type in one of them, and formats a group's mean row. treeGroupForType reads the
 * group from the type table and translates it into TreeGroup, with the lengths group as the
 * fallback. groupMeanText averages only the finite values, and groupMeanDecimals picks the
 * precision that mean is written with.
 */
#include "measurementtreegroups.h"

#include <emeasurements.h>
#include <numberformat.h>

#include <QVector>

#include <cmath>

QString treeGroupTitle(TreeGroup group)
{
    switch (group) {
    case TreeGroup::Lengths: return QStringLiteral("ДЛИНЫ");
    case TreeGroup::Deviations: return QStringLiteral("ОТКЛОНЕНИЯ");
    case TreeGroup::Angles: return QStringLiteral("УГЛЫ");
    case TreeGroup::Radii: return QStringLiteral("РАДИУСЫ");
    case TreeGroup::Roughness: return QStringLiteral("ШЕРОХОВАТОСТИ");
    case TreeGroup::ExtraGeometry: return QStringLiteral("ДОП. ГЕОМЕТРИИ");
    }
    // Reached only for a value outside the six enumerators, such as one cast from an out-of-range
    // int; it gives an empty title.
    return QString();
}

QString treeGroupIcon(TreeGroup group)
{
    switch (group) {
    case TreeGroup::Lengths: return QStringLiteral(":/icons/icons/hdist.png");
    case TreeGroup::Deviations: return QStringLiteral(":/icons/icons/lineerr.png");
    case TreeGroup::Angles: return QStringLiteral(":/icons/icons/angle.png");
    case TreeGroup::Radii: return QStringLiteral(":/icons/icons/rad.png");
    case TreeGroup::Roughness: return QStringLiteral(":/icons/icons/Ra.png");
    case TreeGroup::ExtraGeometry: return QStringLiteral(":/icons/icons/Horizontal_line.png");
    }
    return QString();
}

TreeGroup treeGroupForType(int type, bool* known)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(type);
    // A type missing from the table is treated as MeasurementTreeGroup::None, so it reports
    // unknown and lands in lengths.
    const MeasurementTreeGroup group = info ? info->group : MeasurementTreeGroup::None;
    if (known)
        *known = group != MeasurementTreeGroup::None;
    switch (group) {
    case MeasurementTreeGroup::Angles: return TreeGroup::Angles;
    case MeasurementTreeGroup::Radii: return TreeGroup::Radii;
    case MeasurementTreeGroup::Deviations: return TreeGroup::Deviations;
    case MeasurementTreeGroup::Roughness: return TreeGroup::Roughness;
    case MeasurementTreeGroup::ExtraGeometry: return TreeGroup::ExtraGeometry;
    // Lengths and None both break to the single fallback return below.
    case MeasurementTreeGroup::Lengths:
    case MeasurementTreeGroup::None: break;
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
    // An empty vector or one with no finite value gives empty text instead of dividing by zero;
    // {1.0, NaN, 2.0} counts 2 and gives 1.5.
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
        // Deviations also pass 6 to lengthDecimals; angles, roughness and any other group fall
        // through to four.
        return lengthDecimals(unit, 6);
    default:
        return 4;
    }
}
