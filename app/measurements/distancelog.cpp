/*
 * Logs a distance measurement's start at INFO level, with its left point's coordinates when there
 * is one.
 */
#include "distancelog.h"

#include <logger.h>

#include <QString>

void logDistanceStart(const char* className, const CurvePointRef* left)
{
    if (!left) {
        logger.log(LogLevel::INFO, std::string(className) + " started");
        return;
    }
    const QPointF p = curvePoint(*left);
    logger.log(LogLevel::INFO,
               QString::asprintf("%s started in (%f,%f)", className, p.x(), p.y()).toStdString());
}
