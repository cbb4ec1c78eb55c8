#pragma once

#include <QFont>
#include <QMap>
#include <QPen>
#include <QString>
#include <QVector>

// Instrument and trace type; the first line of a trace file names it.
enum E_ANALISIS_TYPE { AT_CONTOUR = 0, AT_CONTOUR_PROFILE = 1, AT_PROFILE = 2, AT_ADDITIONAL_TRACE = 3 };

namespace MovementSettings
{
// Direction in which the needle is pressed ("u" / "d" in trace files).
enum E_NEEDLE_PRESSING { NP_UP = 0, NP_DOWN = 1 };
} // namespace MovementSettings

// Value text of a measurement without a result.
extern const QString noValueText;
// Plot and table font: "Monospace", default size and weight.
extern const QFont plotFont;
extern const QPen blackPen;
extern const QPen greenPen;
extern const QPen magentaDashPen;
// Roughness cut-off lengths in micrometres, in selector order.
extern const QVector<double> cutoffLengths;
// The 41 profile-parameter names keyed 0 to 40 (R…, W…, P… groups).
extern const QMap<int, QString> profileParamNames;

// Default colours of trace curves, the selected trace and measurement graphics.
extern const QString defaultGraphColor;
extern const QString defaultSelectedGraphColor;
extern const QString defaultVisualObjectsColor;

// Trace type from the text after "trace_type:" ("CONTOUR", "CNTPROF"/"CONTOURPROF",
// "PROFILE", "ADDITIONAL_TRACE"); blanks, "\r" and a leading byte-order mark are ignored;
// anything else is a contour trace.
E_ANALISIS_TYPE traceTypeFromName(const QString& name);
// The name written for a trace type ("CONTOUR", "CNTPROF", "PROFILE", "ADDITIONAL_TRACE").
QString traceTypeName(int type);
