#pragma once

#include <QPointF>

class QCPCurve;

// Levelling: the rotation that makes a fitted line c0 + c1·x horizontal.

// Angle in radians that turns the line c0 + c1·x level: −atan(c1), as the angle from the line
// to the x axis counted the plot's way (clockwise for a rising line, never more than a quarter
// turn). False, leaving *angle alone, when either coefficient is not finite (a fit over a
// single point or over points that all share one x).
bool levellingAngle(double c0, double c1, double* angle);

// Rotates every data point of the curve about centre by angle (radians, anticlockwise in plot
// coordinates); the points' parameters and order stay. The curve gets the turned points as new
// ones: the old ones are left as they were for whoever still holds them (a deviation band made
// on a worker). The caller tells the curve's points changed (markPointsChanged, curveindex.h).
void rotateCurveData(QCPCurve* curve, QPointF centre, double angle);
