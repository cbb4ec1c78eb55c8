#include "geometrypairing.h"

namespace {

const QString circle = QStringLiteral("Окружность");
const QString horizontal = QStringLiteral("Горизонтальная прямая");
const QString vertical = QStringLiteral("Вертикальная прямая");
const QString twoPoint = QStringLiteral("Прямая по двум точкам");
const QString meanDiameter = QStringLiteral("Средний диаметр");

bool isSlopedLine(const QString& name)
{
    return name == horizontal || name == twoPoint || name == meanDiameter;
}

bool either(const QString& a, const QString& b, bool (*isFirst)(const QString&), bool (*isSecond)(const QString&))
{
    return (isFirst(a) && isSecond(b)) || (isFirst(b) && isSecond(a));
}

bool isCircle(const QString& n) { return n == circle; }
bool isVertical(const QString& n) { return n == vertical; }
bool isTwoPoint(const QString& n) { return n == twoPoint; }
bool isMeanDiameter(const QString& n) { return n == meanDiameter; }
bool isHorizontal(const QString& n) { return n == horizontal; }

} // namespace

PairRule pairRule(const QString& a, const QString& b)
{
    if (isCircle(a) && isCircle(b))
        return PairRule::Circles;
    if (either(a, b, isCircle, isSlopedLine))
        return PairRule::LineWithCircle;
    if (either(a, b, isCircle, isVertical))
        return PairRule::VerticalLineWithCircle;
    if (either(a, b, isVertical, isSlopedLine))
        return PairRule::VerticalLineWithLine;
    if (either(a, b, isSlopedLine, isTwoPoint) || either(a, b, isMeanDiameter, isHorizontal))
        return PairRule::Lines;
    return PairRule::None;
}

LineCoefficients equidistantCoefficients(const LineCoefficients& line, double distance)
{
    return {line.first, line.second + distance};
}

bool hasEquidistant(int type)
{
    return type == 22 || type == 23 || type == 24;
}
