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
    // An angle to an axis and the angle between two lines measure different things.
    case M_VERTICAL_ANGLE:
        return QStringLiteral("angle-to-vertical");
    case M_HORIZONTAL_ANGLE:
        return QStringLiteral("angle-to-horizontal");
    case M_REGULAR_ANGLE:
        return QStringLiteral("included-angle");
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

QString quantityUnit(const QString& key)
{
    const int blank = key.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : key.mid(blank + 1);
}
