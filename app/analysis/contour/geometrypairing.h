#pragma once

#include <QString>

// Which intersection a pair of finished geometry elements gets, decided by their names alone
// (circles "Окружность", lines "Горизонтальная прямая", "Прямая по двум точкам",
// "Средний диаметр", the vertical line "Вертикальная прямая"). Two horizontal, two vertical
// or two mean-diameter lines, and every other measurement, pair with nothing.
enum class PairRule { None, Circles, LineWithCircle, VerticalLineWithCircle, VerticalLineWithLine, Lines };

PairRule pairRule(const QString& first, const QString& second);

// The coefficients of an equidistant copy of a line element (22, 23, 24): the intercept (for
// the vertical line its x position) moved by `distance`, the slope kept.
struct LineCoefficients {
    double first = 0.0;
    double second = 0.0;
};
LineCoefficients equidistantCoefficients(const LineCoefficients& line, double distance);
// True for the three tools that have equidistant lines.
bool hasEquidistant(int type);
