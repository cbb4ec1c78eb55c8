#pragma once

#include <emeasurements.h>

// Which intersection a pair of finished geometry elements gets, decided by their kinds alone
// (GeometryKind of their types), never by the names they show. A circle meets circles and every
// line; the vertical line meets the other lines; the two-point line meets every sloped line and
// the mean line the horizontal one. Two horizontal, two vertical or two mean lines, and every
// measurement that is no geometry element, pair with nothing.
enum class PairRule { None, Circles, LineWithCircle, VerticalLineWithCircle, VerticalLineWithLine, Lines };

PairRule pairRule(GeometryKind first, GeometryKind second);

// The coefficients of an equidistant copy of a line element (horizontal, vertical or two-point
// line): the intercept (for the vertical line its x position) moved by `distance`, the slope kept.
struct LineCoefficients {
    double first = 0.0;
    double second = 0.0;
};
LineCoefficients equidistantCoefficients(const LineCoefficients& line, double distance);
// True for the types whose elements have equidistant lines: the horizontal, vertical and
// two-point lines.
bool hasEquidistant(int type);
