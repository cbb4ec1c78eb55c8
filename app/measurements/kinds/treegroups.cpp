/*
 * Holds the fixed table of the tree's six groups, indexed by the group's value, and reads titles,
 * icons and designations from it. Out-of-range values fall back to the lengths row; title and
 * designation give empty text for None.
 */
#include "treegroups.h"

namespace
{

// Rows must stay in enum order, because treeGroupInfo indexes this array by int(group).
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
    // None is -1, so it fails the bound check and reads row 0.
    return groupTable[i >= 0 && i < treeGroupCount ? i : 0];
}

QString treeGroupTitle(TreeGroup group)
{
    if (group == TreeGroup::None)
        return QString();
    return QString::fromUtf8(treeGroupInfo(group).title);
}

QString treeGroupIcon(TreeGroup group)
{
    return QString::fromUtf8(treeGroupInfo(group).icon);
}

QString treeGroupDesignation(TreeGroup group, int n)
{
    if (group == TreeGroup::None)
        return QString();
    const QString letter = QString::fromUtf8(treeGroupInfo(group).letter);
    // The extra-geometry row has an empty letter, so its rows get no designation.
    if (letter.isEmpty())
        return QString();
    return letter + QStringLiteral("_") + QString::number(n);
}
