/*
 * Copies the calibration values between the settings' fields and the struct, in both directions.
 * Reading holds the settings lock for the whole copy, and writing is left to the caller's change
 * callback. The per-console vector packs the five probe-arm values in a fixed order, and
 * `consoleVector` and `takeConsoleVector` must keep that order the same.
 */
#include "calibrationvalues.h"

#include "settings.h"

ContourCalibrationValues ContourCalibrationValues::fromSettings(const Settings& s)
{
    // Held for the whole copy, so all the values come from one moment and not across a write by
    // the reader task.
    const Settings::Lock lock(s); // the instrument's reader task writes the coefficients
    ContourCalibrationValues v;
    v.toolHeadRadiusDown = s.tool_head_radius_down;
    v.toolHeadRadiusUp = s.tool_head_radius_up;
    v.doubleSidedProbeHigh = s.double_sided_probe_high;
    v.needleBias = s.needle_bias;
    v.xAxisCompressionRatio = s.x_axis_compression_ratio;
    v.yAxisCompressionRatio = s.y_axis_compression_ratio;
    v.displacementCoefficient = s.displacement_coefficient;
    v.rackPerpendicular = s.rack_prpendicular;
    v.referenceBallRadius = s.reference_ball_radius;
    v.roughnessReferenceValue = s.roughness_reference_value;
    v.roughnessRatio = s.roughness_ratio;
    v.gaussFilterDisabled = s.is_disabled_gauss_filter;
    v.radiusEliminationDisabled = s.is_disabled_radius_elimination;
    return v;
}

// Takes no lock of its own. The edit calls it inside the settings' change callbacks.
void ContourCalibrationValues::writeTo(Settings& s) const
{
    s.tool_head_radius_down = toolHeadRadiusDown;
    s.tool_head_radius_up = toolHeadRadiusUp;
    s.double_sided_probe_high = doubleSidedProbeHigh;
    s.needle_bias = needleBias;
    s.x_axis_compression_ratio = xAxisCompressionRatio;
    s.y_axis_compression_ratio = yAxisCompressionRatio;
    s.displacement_coefficient = displacementCoefficient;
    s.rack_prpendicular = rackPerpendicular;
    s.reference_ball_radius = referenceBallRadius;
    s.roughness_reference_value = roughnessReferenceValue;
    s.roughness_ratio = roughnessRatio;
    s.is_disabled_gauss_filter = gaussFilterDisabled;
    s.is_disabled_radius_elimination = radiusEliminationDisabled;
}

bool ContourCalibrationValues::instrumentCoefficientsDiffer(const ContourCalibrationValues& o) const
{
    // Exact `!=` on doubles: for example, 1.0 against 1.0000001 counts as changed and triggers an
    // upload.
    return xAxisCompressionRatio != o.xAxisCompressionRatio ||
           yAxisCompressionRatio != o.yAxisCompressionRatio || rackPerpendicular != o.rackPerpendicular ||
           displacementCoefficient != o.displacementCoefficient;
}

QVector<double> ContourCalibrationValues::consoleVector() const
{
    // Index 0 is the down radius, 1 the up radius, 2 the double-sided height, 3 the needle bias
    // and 4 the roughness ratio. `takeConsoleVector` reads the same indices.
    return {toolHeadRadiusDown, toolHeadRadiusUp, doubleSidedProbeHigh, needleBias, roughnessRatio};
}

bool ContourCalibrationValues::takeConsoleVector(const QVector<double>& v)
{
    // Example: a four-value vector returns false and leaves every field as it was. Values past the
    // fifth are ignored.
    if (v.size() < 5)
        return false;
    toolHeadRadiusDown = v[0];
    toolHeadRadiusUp = v[1];
    doubleSidedProbeHigh = v[2];
    needleBias = v[3];
    roughnessRatio = v[4];
    return true;
}
