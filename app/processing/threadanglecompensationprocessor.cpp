/*
 * Scales x by the cosine of the angle and leaves the heights alone; an empty set is returned
 * untouched.
 */
#include "threadanglecompensationprocessor.h"

#include <cmath>

ThreadAngleCompensationProcessor::ThreadAngleCompensationProcessor(double angle)
    : IDataPostProcessor(QStringLiteral("Angle ") + QString::number(angle, 'g', 6)), angle(angle)
{
}

void ThreadAngleCompensationProcessor::process(TraceData& data)
{
    if (data.isEmpty())
        return;
    // std::cos takes radians, while the angle is in degrees.
    const double factor = std::cos(angle * 0.017453292519943295);
    for (double& x : data[0])
        x *= factor;
}
