#pragma once

#include <QPointF>
#include <QString>

class Measurement;
class PlotWidget;
class QWidget;

// What the factory needs to build a measurement of a tool.
struct MeasurementContext {
    PlotWidget* plot = nullptr;
    int traceCount = 0;
    QWidget* window = nullptr; // parent of the dialogs some tools open (text, drawing file)
    QString parameter;         // the tool's text parameter (a radius or a selection count)
    double* layFlatAngle = nullptr;
    QPointF* layFlatCenter = nullptr;
};

// The radius parameter of tools 13 and 21 ("2.5" or "2,5"); 0.0 when the text is not a
// finite number.
double toolRadius(const QString& parameter);
// The selection count of tools 15 and 16 as a decimal integer; 0 when the text is not one
// or is negative.
int toolSelectionCount(const QString& parameter);

// A new measurement of tool `code` (0 … 32) on the context's plot; null for 33 and any code
// without a class.
Measurement* createMeasurementOfType(int code, const MeasurementContext& context);
