/*
 * Maps a pair of geometry kinds to an intersection rule through checks tried in order, each
 * symmetric in its arguments. Equidistant lines come from shifting a line's second coefficient.
 */
#include "geometrypairing.h"

namespace
{

using K = GeometryKind;

// The lines y = k·x + b: horizontal, two-point and mean line.
bool isSlopedLine(K k)
{
    return k == K::HorizontalLine || k == K::TwoPointLine || k == K::MeanLine;
}

bool isCircle(K k)
{
    return k == K::Circle;
}
bool isVertical(K k)
{
    return k == K::VerticalLine;
}
bool isTwoPoint(K k)
{
    return k == K::TwoPointLine;
}
bool isMeanLine(K k)
{
    return k == K::MeanLine;
}
bool isHorizontal(K k)
{
    return k == K::HorizontalLine;
}

bool either(K a, K b, bool (*isFirst)(K), bool (*isSecond)(K))
{
    return (isFirst(a) && isSecond(b)) || (isFirst(b) && isSecond(a));
}

} // namespace

// The first matching check wins: a vertical line with a two-point line is caught as
// VerticalLineWithLine before the Lines check, since the two-point line also counts as sloped.
PairRule pairRule(GeometryKind a, GeometryKind b)
{
    if (isCircle(a) && isCircle(b))
        return PairRule::Circles;
    if (either(a, b, isCircle, isSlopedLine))
        return PairRule::LineWithCircle;
    if (either(a, b, isCircle, isVertical))
        return PairRule::VerticalLineWithCircle;
    if (either(a, b, isVertical, isSlopedLine))
        return PairRule::VerticalLineWithLine;
    if (either(a, b, isSlopedLine, isTwoPoint) || either(a, b, isMeanLine, isHorizontal))
        return PairRule::Lines;
    return PairRule::None;
}

LineCoefficients equidistantCoefficients(const LineCoefficients& line, double distance)
{
    // Only the second coefficient moves: distance 0.5 turns {2, 1} into {2, 1.5}.
    return {line.first, line.second + distance};
}

bool hasEquidistant(int type)
{
    const GeometryKind k = geometryKind(type);
    return k == K::HorizontalLine || k == K::VerticalLine || k == K::TwoPointLine;
}
