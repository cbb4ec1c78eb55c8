#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include "levelling.h"

#include <optional>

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
// The range factor of one wheel event in the x and y scale modes: zoomFactor ^ (delta / 120).
double wheelScaleFactor(double zoomFactor, int delta);

// Row text in report mode: the row number, a blank and the name ("1 Высота").
QString numberedRowText(int n, const QString& name);
// The colour of the i-th trace curve of a window (from 0): the first in the configured colour,
// each further one turned round the colour wheel by the golden angle from it (the same
// brightness), so that two traces never share a colour. An invalid base counts as black.
QColor traceCurveColour(const QColor& base, int index);
