#pragma once

#include <QPointF>

class QCPCurveData;

// The geometry of the distance measurements: where a drawing's dimension goes for two points
// and the cursor, and the levels of selected runs for the mean height and mean diameter.
// Everything is in plot coordinates (the display unit) and computed in single precision, as
// the items are placed.

// Label position alignments of the dimension's value (Qt::AlignHCenter with Top or Bottom).
enum DimensionAlignment { kLabelBelowAnchor = 36, kLabelAboveAnchor = 68 };

// A dimension as drawn: two extension lines, the dimension line, the value and its label.
struct Dimension {
    QPointF extension1From, extension1To;
    QPointF extension2From, extension2To;
    QPointF dimensionFrom, dimensionTo;
    QPointF labelAnchor;
    double labelRotation = 0; // degrees, as the text item takes it
    int labelAlignment = kLabelBelowAnchor;
    double value = 0;
};

// Horizontal distance |R.x − L.x| between the left point L and the right point R, the
// dimension line at the cursor's height K.y; the label sits above it when the cursor is above L.
Dimension horizontalDimension(QPointF left, QPointF right, QPointF cursor);
// Vertical distance |R.y − L.y|, the dimension line at the cursor's x, the label turned by 90°.
Dimension verticalDimension(QPointF left, QPointF right, QPointF cursor);
// Straight distance |R − L|, the dimension line parallel to L–R, offset to the cursor's side by
// the cursor's distance from the line through L and R. Equal points give 0 and lines of length 0.
Dimension directDimension(QPointF left, QPointF right, QPointF cursor);

// One selected run of a contour reduced to its least-squares line.
struct RunLine {
    bool valid = false;       // false for fewer than two points or a line that is not finite
    QPointF lineFrom, lineTo; // the line as drawn
    QPointF reper;            // the run's reference point
    QPointF end;              // where the connecting line meets this run's line, at the cursor's x
};

// Mean height: the run's line taken at the middle of the run's first and last point's x, drawn
// level out to the cursor's x. Points [first, last).
RunLine meanLevelRun(const QCPCurveData* first, const QCPCurveData* last, double cursorX);
// Mean diameter: the run's line from its first to its last point's x; the end at the cursor's x
// on that line.
RunLine fittedLineRun(const QCPCurveData* first, const QCPCurveData* last, double cursorX);
// The distance of two runs' ends: |end2.y − end1.y| in single precision.
double runDistance(const RunLine& run1, const RunLine& run2);
