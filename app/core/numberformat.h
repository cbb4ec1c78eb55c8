#pragma once

#include "displayunit.h"

#include <QString>

// How the numbers an operator reads are written: fixed notation (never 1.068e+06), the point
// as decimal separator whatever the locale (the values, the protocols and the trace files all
// use it; only a spin box the operator types into keeps the locale's comma), no "-0.0000", and
// a length's decimals following its unit so that one resolution reads the same in every unit.

// v in fixed notation with the given decimals (0 or more) and the point; a result that rounds
// to zero carries no minus sign. A value that is not finite gives noValueText ("неизвестно").
QString fixedNumberText(double v, int decimals);

// The decimals of a length in the unit when millimetres carry millimetreDecimals: every step
// of 1000 takes three away, never below none (4 in mm are 1 in µm and 0 in nm; 6 are 6, 3, 0).
int lengthDecimals(DisplayUnit unit, int millimetreDecimals = 4);

// A length in the display unit written with lengthDecimals and followed directly by the
// unit's suffix ("12.3456мм", "12345.6мкм", "12345600нм").
QString lengthText(double v, DisplayUnit unit, int millimetreDecimals = 4);

// An angle in whole degrees, minutes and seconds, the seconds rounded and carried
// ("12° 30' 5''", "-0° 0' 1''"); noValueText when not finite.
QString degreesMinutesSecondsText(double degrees);

// The fewest decimals (at most 12) with which every value of a series whose neighbours lie
// `step` apart is written as its own value: 0.25 needs 2, 5 needs 0, 0.0005 needs 4. A step
// that is not positive and finite needs none.
int decimalsForStep(double step);

// The Russian noun form that agrees with n: `one` after 1, 21, 31 … ("1 точка"), `few` after
// 2 … 4, 22 … 24 … ("3 точки"), `many` otherwise ("5 точек", "11 точек", "12 точек").
QString russianPlural(long long n, const QString& one, const QString& few, const QString& many);
