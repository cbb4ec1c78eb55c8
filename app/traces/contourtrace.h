#pragma once

#include "abstracttrace.h"
#include "contourgeometry.h"

// Trace of a contour instrument (types AT_CONTOUR and AT_CONTOUR_PROFILE): columns x, probe
// height and console height, a copy of the contour calibration taken by the trace's builder,
// and the needle pressing direction. prepareData turns the stylus path into the part's contour.
class ContourTrace : public AbstractTrace
{
public:
    // An empty trace with the calibration of the settings store and needlePressing 1.
    ContourTrace();

    // Equal-x spreading, optional smoothing by the tip radius, optional tip-radius elimination,
    // then the probe offset of the pressing direction. A path whose x runs from right to left
    // (its first x above its last) is prepared as its rows in order and kept in its own order.
    // The caller holds the trace's lock.
    void prepareData() override;

    // Copies the calibration fields and the measurement mode from the settings store.
    void copyCalibrationFromSettings();

    // Tip radius of the current pressing direction (µm).
    double tipRadius() const { return needlePressing == 1 ? toolHeadRadiusDown : toolHeadRadiusUp; }

    double toolHeadRadiusDown = 20.0;     // µm, tip radius when pressing down
    double toolHeadRadiusUp = 20.0;       // µm, tip radius when pressing up
    double doubleSidedProbeHigh = 22.0;   // mm, y offset when pressing down
    double rackPerpendicular = 0.0;       // degrees (kept for the trace file)
    double roughnessRatio = 6.2;          // kept for the trace file
    double needleBias = 0.0;              // mm, x offset when pressing up
    double xAxisCompressionRatio = 1.0;   // kept for the trace file
    double yAxisCompressionRatio = 1.0;   // kept for the trace file
    double displacementCoefficient = 0.0; // kept for the trace file
    int measurementMode = 0;              // 0 allows the smoothing
    int needlePressing = 1;               // 1 pressing down (NP_DOWN), 0 pressing up (NP_UP)
    // The raw points are already the part's contour (a trace joined from two others): no
    // preparation, and the trace file says so ("prepared_points:1") so that reading it back
    // applies no contour conversion either.
    bool preparedPoints = false;
};
