/*
 * Converts each raw point in place. The probe value is scaled and raised by the console value
 * divided by 1000. x is scaled, shifted by displacement times console, and sheared by the rack
 * angle's sine. The probe value is then scaled by the angle's cosine.
 */
#include "contourconversionpointprocessor.h"

#include "settings.h"

#include <cmath>

ContourConversionPointProcessor::Coefficients ContourConversionPointProcessor::current()
{
    const Settings& s = Settings::instance();
    const Settings::Lock lock(s);
    Coefficients c;
    c.xRatio = s.x_axis_compression_ratio;
    c.yRatio = s.y_axis_compression_ratio;
    c.displacement = s.displacement_coefficient;
    const double a = s.rack_prpendicular * 0.017453292519943295;
    c.sinRack = std::sin(a);
    c.cosRack = std::cos(a);
    return c;
}

void ContourConversionPointProcessor::beginRun()
{
    m_run = current();
    m_inRun = true;
}

void ContourConversionPointProcessor::endRun()
{
    m_inRun = false;
}

void ContourConversionPointProcessor::process(QVector<double>& point)
{
    if (point.size() < 3)
        return;
    // Outside a run, each point reads the settings again under their lock.
    const Coefficients k = m_inRun ? m_run : current();
    double x = point[0];
    double p = point[1];
    const double c = point[2];
    p *= k.yRatio;
    x *= k.xRatio;
    x -= k.displacement * c;
    p += c / 1000.0;
    // The shear uses p after the scaling and the console offset, but before the cosine factor.
    x -= k.sinRack * p;
    p *= k.cosRack;
    point[0] = x;
    point[1] = p;
}
