#pragma once

#include <displayunit.h>

#include <QString>
#include <QVector>

// The six fixed groups of the measurement tree, in their row order.
enum class TreeGroup { Lengths = 0, Deviations, Angles, Radii, Roughness, ExtraGeometry };

constexpr int treeGroupCount = 6;

// Title of a group row: "ДЛИНЫ", "ОТКЛОНЕНИЯ", "УГЛЫ", "РАДИУСЫ", "ШЕРОХОВАТОСТИ",
// "ДОП. ГЕОМЕТРИИ".
QString treeGroupTitle(TreeGroup group);
// Icon resource of a group row.
QString treeGroupIcon(TreeGroup group);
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
