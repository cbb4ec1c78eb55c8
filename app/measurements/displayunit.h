#pragma once

#include <QString>

// The display unit's suffix for "view/axis_unit": 0 "мм", 1 "мкм", 2 "нм"; `current` for an
// unknown unit.
inline QString unitSuffixFor(int axisUnit, const QString& current)
{
    switch (axisUnit) {
    case 0:
        return QStringLiteral("мм");
    case 1:
        return QStringLiteral("мкм");
    case 2:
        return QStringLiteral("нм");
    default:
        return current;
    }
}
