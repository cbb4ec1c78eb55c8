#pragma once

#include <QVector>

class Settings;

// The values a contour calibration edits, by name: the probe arm's (tip radii, double-sided
// height, needle bias, roughness ratio), the instrument's coefficients (axis compressions,
// displacement, rack perpendicularity), the reference values and the two processing switches.
struct ContourCalibrationValues {
    double toolHeadRadiusDown = 0.0;
    double toolHeadRadiusUp = 0.0;
    double doubleSidedProbeHigh = 0.0;
    double needleBias = 0.0;
    double xAxisCompressionRatio = 0.0;
    double yAxisCompressionRatio = 0.0;
    double displacementCoefficient = 0.0;
    double rackPerpendicular = 0.0;
    double referenceBallRadius = 0.0;
    double roughnessReferenceValue = 0.0;
    double roughnessRatio = 0.0;
    bool gaussFilterDisabled = true;
    bool radiusEliminationDisabled = true;

    // The values the settings hold now.
    static ContourCalibrationValues fromSettings(const Settings& settings);
    // Writes every value into the settings' fields (the caller saves or not).
    void writeTo(Settings& settings) const;
    // True when an instrument coefficient (axis compressions, displacement, rack) differs
    // from `other` (exact comparison): the instrument must take the new ones.
    bool instrumentCoefficientsDiffer(const ContourCalibrationValues& other) const;
    // The probe arm's part as stored per console: down and up tip radius, double-sided
    // height, needle bias, roughness ratio.
    QVector<double> consoleVector() const;
    // Takes the first five values of a stored console vector; false, and nothing changed, when
    // it holds fewer.
    bool takeConsoleVector(const QVector<double>& vector);
};
