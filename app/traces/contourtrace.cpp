#include "contourtrace.h"

#include "filters.h"
#include "settings.h"

#include <algorithm>
#include <cmath>

ContourTrace::ContourTrace() : AbstractTrace(3)
{
    // The builder copies the calibration again right after construction; starting from the
    // values in force keeps a trace sound even before that.
    copyCalibrationFromSettings();
}

void ContourTrace::copyCalibrationFromSettings()
{
    Settings& s = Settings::instance();
    // The instrument's reader task changes the coefficients under this lock; take a
    // consistent copy instead of reading half-written values.
    const Settings::Lock lock(s);
    toolHeadRadiusDown = s.tool_head_radius_down;
    toolHeadRadiusUp = s.tool_head_radius_up;
    doubleSidedProbeHigh = s.double_sided_probe_high;
    rackPerpendicular = s.rack_prpendicular;
    roughnessRatio = s.roughness_ratio;
    needleBias = s.needle_bias;
    xAxisCompressionRatio = s.x_axis_compression_ratio;
    yAxisCompressionRatio = s.y_axis_compression_ratio;
    displacementCoefficient = s.displacement_coefficient;
    measurementMode = s.measurement_mode;
}

void ContourTrace::prepareData()
{
    if (data.size() < 2 || preparedPoints)
        return;
    const double r = tipRadius();
    // Both "servise/is_disabled_…" switches mean "enabled" when true. Read under the lock: a
    // trace source's task prepares its trace.
    const auto switches = Settings::instance().read([](const Settings& s) {
        return std::make_pair(s.is_disabled_gauss_filter, s.is_disabled_radius_elimination);
    });
    const bool smoothing = switches.first;
    const bool radiusElimination = switches.second;

    // A path written from right to left is prepared as its rows in order (the spreading, the
    // smoothing and the envelope all follow the path forwards) and given back in its own order:
    // it shows and measures as the same rows in order do.
    const bool rightToLeft = data[0].size() == data[1].size() && data[0].first() > data[0].last();
    const auto reversePath = [this] {
        std::reverse(data[0].begin(), data[0].end());
        std::reverse(data[1].begin(), data[1].end());
    };
    if (rightToLeft)
        reversePath();

    data[0] = spreadEqualX(data[0]);

    if (smoothing && measurementMode == 0) {
        const TraceData path{data[0], data[1]};
        const TraceData smoothed = Algos::gaussFilter(path, Algos::kNoLongCutoff, r);
        // The filter drops the points within r/2 of both ends; the console column keeps its
        // length. A path it cannot filter (too few points) stays as it is.
        // Nor does a path the filter turns into non-numbers (all x equal: a stalled carriage).
        const auto finite = [](const QVector<double>& c) {
            return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
        };
        if (smoothed.size() == 2 && finite(smoothed[0]) && finite(smoothed[1])) {
            data[0] = smoothed[0];
            data[1] = smoothed[1];
        }
    }

    if (radiusElimination)
        data[1] = tipCircleEnvelope(data[0], data[1], r, needlePressing == 1);
    if (rightToLeft)
        reversePath();

    QVector<double>& x = data[0];
    QVector<double>& y = data[1];
    if (needlePressing != 0) {
        const double dy = 1000.0 * doubleSidedProbeHigh;
        for (double& v : y)
            v += dy;
    } else {
        const double dx = 1000.0 * needleBias;
        for (int i = 0; i < y.size() && i < x.size(); ++i)
            x[i] += dx;
    }
}
