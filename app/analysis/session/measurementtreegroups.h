#pragma once

// The mean values of the measurement tree's groups; the groups themselves, and which group a
// type goes to, are the type table's (app/measurements/kinds).

#include "displayunit.h"
#include "emeasurements.h"
#include "measurementreading.h"

#include <QString>
#include <QVector>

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
