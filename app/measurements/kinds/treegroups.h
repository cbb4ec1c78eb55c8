#pragma once

#include <QString>

// The six fixed groups of the measurement tree, in their row order; None for a kind that is
// never filed in the tree.
enum class TreeGroup { None = -1, Lengths = 0, Deviations, Angles, Radii, Roughness, ExtraGeometry };

constexpr int treeGroupCount = 6;

// Everything a group is known by, in one table keyed by the group: the row's title and icon,
// the key of its list in the report data and the letter of its designations ("L_1"). The
// extra-geometry group has neither report key nor letter.
struct TreeGroupInfo {
    TreeGroup group;
    const char* title; // "ДЛИНЫ", "ОТКЛОНЕНИЯ", "УГЛЫ", "РАДИУСЫ", "ШЕРОХОВАТОСТИ", "ДОП. ГЕОМЕТРИИ"
    const char* icon;  // resource path
    const char* reportKey; // "distances", "errors", "angles", "rads", "roughness"; "" for none
    const char* letter;    // "L", "E", "α", "R", "r"; "" for none
};

// The row of a group (the lengths row for None).
const TreeGroupInfo& treeGroupInfo(TreeGroup group);
// Title of a group row; empty for None.
QString treeGroupTitle(TreeGroup group);
// Icon resource of a group row.
QString treeGroupIcon(TreeGroup group);
// The designation of the n-th row (from 1) of a group ("L_1", "α_3"); empty for a group
// without a letter.
QString treeGroupDesignation(TreeGroup group, int n);
