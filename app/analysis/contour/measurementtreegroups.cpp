#include "measurementtreegroups.h"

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
    if (known)
        *known = true;
    switch (type) {
    case 0: case 1: case 2: case 10: case 17:
        return TreeGroup::Lengths;
    case 3: case 4: case 5:
        return TreeGroup::Angles;
    case 6: case 7:
        return TreeGroup::Radii;
    case 11: case 12: case 13: case 14: case 15: case 16: case 32:
        return TreeGroup::Deviations;
    case 18: case 19:
        return TreeGroup::Roughness;
    default:
        break;
    }
    if (type >= 20 && type <= 31)
        return TreeGroup::ExtraGeometry;
    if (known)
        *known = false;
    return TreeGroup::Lengths;
}

QString groupMeanText(const QVector<double>& values)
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
    return QString::number(sum / count, 'f', 4);
}
