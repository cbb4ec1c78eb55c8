#include "contourconversionpointprocessor.h"

#include "settings.h"

#include <cmath>

void ContourConversionPointProcessor::process(QVector<double>& point)
{
    if (point.size() < 3)
        return;
    const Settings& s = Settings::instance();
    // Read under the lock: the instrument's reader task writes the coefficients.
    const Settings::Lock lock(s);
    double x = point[0];
    double p = point[1];
    const double c = point[2];
    p *= s.y_axis_compression_ratio;
    x *= s.x_axis_compression_ratio;
    x -= s.displacement_coefficient * c;
    p += c / 1000.0;
    const double a = s.rack_prpendicular * 0.017453292519943295;
    x -= std::sin(a) * p;
    p *= std::cos(a);
    point[0] = x;
    point[1] = p;
}
