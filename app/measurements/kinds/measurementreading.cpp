#include "measurementreading.h"

#include "emeasurements.h"

QString quantityKind(int type)
{
    switch (type) {
    case M_VERTICAL_DISTANCE:
    case M_MEAN_HEIGHT:
        return QStringLiteral("height");
    case M_HORIZONTAL_DISTANCE:
    case M_DIRECT_DISTANCE:
        return QStringLiteral("length");
    case M_AVG_DIAMETER:
        return QStringLiteral("diameter");
    case M_VERTICAL_ANGLE:
    case M_HORIZONTAL_ANGLE:
    case M_REGULAR_ANGLE:
        return QStringLiteral("angle");
    case M_REGULAR_RADIUS:
    case M_ARCS_RADIUS:
        return QStringLiteral("radius");
    case M_RMSE:
    case M_RDE:
    case M_RDE_SPECIFIED:
    case M_RDE_FILTER:
    case M_RDE_BY_TWO_SEGMENT:
    case M_RDE_FILTER_BY_TWO_SEGMENT:
    case M_ERROR_PLANE:
        return QStringLiteral("deviation");
    case M_RA:
        return QStringLiteral("Ra");
    case M_RZ:
        return QStringLiteral("Rz");
    default:
        return QString();
    }
}

QString quantityKey(int type, const QString& unit)
{
    const QString kind = quantityKind(type);
    if (kind.isEmpty() || unit.isEmpty())
        return QString();
    return kind + QLatin1Char(' ') + unit;
}
