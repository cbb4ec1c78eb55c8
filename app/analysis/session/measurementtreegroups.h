#pragma once

#include "displayunit.h"
#include "measurementreading.h"

#include <QString>
#include <QVector>

// The six fixed groups of the measurement tree, in their row order.
enum class TreeGroup { Lengths = 0, Deviations, Angles, Radii, Roughness, ExtraGeometry };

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

// The row of a group.
const TreeGroupInfo& treeGroupInfo(TreeGroup group);
// Title of a group row.
QString treeGroupTitle(TreeGroup group);
// Icon resource of a group row.
QString treeGroupIcon(TreeGroup group);
// The designation of the n-th row (from 1) of a group ("L_1", "α_3"); empty for a group
// without a letter.
QString treeGroupDesignation(TreeGroup group, int n);
// The group a measurement of `type` (its Measurement::type) belongs to, as the type table
// (emeasurements.h) gives it; `known` is set false for a type that has no group there (outside
// the table, or levelling), which falls back to the lengths group.
TreeGroup treeGroupForType(int type, bool* known = nullptr);
// Arithmetic mean of the finite `values` in fixed notation with `decimals` decimals (four by
// default) and no unit; empty when there is none.
QString groupMeanText(const QVector<double>& values, int decimals = 4);
// The decimals of a group's mean: its rows' (lengths and radii as their values in the display
// unit, deviations with their six decimals in millimetres, angles and roughness four).
int groupMeanDecimals(TreeGroup group, DisplayUnit unit);
// The group row's value: the mean of the known readings when they all share one kind and unit,
// written as the rows write theirs (`decimals` decimals followed by the unit, "1.2500мм",
// "45.0000°"; an angle in degrees, minutes and seconds in that form); empty when none is known,
// when any two differ in kind or unit, or when the kind has no mean (extra geometry).
QString groupMeanText(const QVector<MeasurementReading>& readings, int decimals = 4);
