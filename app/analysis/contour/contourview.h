#pragma once

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QString>

#include "levelling.h"

#include <optional>

class QCPAxis;
class QCustomPlot;

// The view arithmetic of the contour window, free of widgets.

// The square view of an equal-scale fit: centre and half span of both ranges.
struct SquareView {
    double centreX = 0.0;
    double centreY = 0.0;
    double halfSpan = 0.0;
};

// Extent of a set of points.
struct Extent {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};

// The extent of every finite point of every curve of the plot; none when there is no such point.
std::optional<Extent> curvesExtent(QCustomPlot* plot);
// The equal-scale view of an extent with 5 % margins on each axis. None when the fit would
// be empty (a single point, or a constant trace along both axes): the view is then left as it is.
std::optional<SquareView> squareView(const Extent& extent);
// The ranges of the equal-scale view of an extent on an axis rectangle `width` × `height` pixels:
// the square view widened along the rectangle's longer side, so the whole extent shows with its
// margins however the rectangle is shaped (taller than wide too). None as for squareView, or for
// a rectangle without area.
std::optional<Extent> equalScaleView(const Extent& extent, double width, double height);
// Sets the axes to the equal-scale view of the extent on their rectangle as it is laid out now;
// false (the axes as they were) when there is none. A replot that lays the axes out anew (tick
// labels of another width) asks for it again.
bool fitEqualScale(QCPAxis* xAxis, QCPAxis* yAxis, const Extent& extent);
// The range factor of one wheel event in the x and y scale modes: zoomFactor ^ (delta / 120).
double wheelScaleFactor(double zoomFactor, int delta);

// Row text in report mode: the row number, a blank and the name ("1 Высота").
QString numberedRowText(int n, const QString& name);
// The colour of the i-th trace curve of a window (from 0): the first in the configured colour,
// each further one turned round the colour wheel by the golden angle from it (the same
// brightness), so that two traces never share a colour; a turn that lands near the hue of
// `avoid` (the selection's colour) is passed over, so a stretch selected on a trace shows. An
// invalid base counts as black.
QColor traceCurveColour(const QColor& base, int index, const QColor& avoid = QColor(255, 0, 0));
// The pen of a contour curve in `colour`, and that of the i-th trace curve (traceCurveColour,
// clear of the selection's colour `selected`).
QPen contourCurvePen(const QString& colour);
QPen traceCurvePen(const QString& colour, int index, const QString& selected);
