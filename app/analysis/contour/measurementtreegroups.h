#pragma once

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
// The group a measurement of `type` (its Measurement::type) belongs to; `known` is set false
// for a type outside the table, which falls back to the lengths group. Every deviation
// measurement (11 to 16 and 32) is listed under the deviations.
TreeGroup treeGroupForType(int type, bool* known = nullptr);
// Arithmetic mean of the finite `values` with four decimals and no unit; empty when there is
// none.
QString groupMeanText(const QVector<double>& values);
