#pragma once

#include "errormeasurement.h"

#include <functional>

// Deviation of one selected stretch from an imported drawing: the mean distance of the selected
// points from the drawing's nearest line, circle or arc. The deviation belongs to one drawing:
// while its stretch is being selected, the drawing nearest to it on the mean (on a tie, the one
// placed last: DrawingSet::nearestTo); from the release that fixes the stretch on, that drawing
// alone, whatever other drawing lies there. It is named after it ("Отклонение от чертежа
// «plate.dxf» (2)", its label shows the drawing's title). When its drawing goes (or there never
// was one, or it holds only ellipses) there is nothing to measure: the value is unknown and its
// band, label and guide lines go; another drawing's deletion changes nothing.
class ErrorPlane : public ErrorMeasurement
{
    Q_OBJECT
public:
    // Distance of a point (plot coordinates) from the drawing; 1e100 or more means no drawing.
    using DrawingDistance = std::function<double(double x, double y)>;

    // Measures against the drawings shown on this plot (DrawingStore).
    ErrorPlane(PlotWidget* plot, int curveCount);
    // Measures against the given distance function.
    ErrorPlane(PlotWidget* plot, int curveCount, DrawingDistance distance);

    void recalculate() override;
    QString groupName() const override { return QStringLiteral("Отклонения от графика"); }

    // The owner id of the drawing the deviation belongs to; -1 while none is chosen (or with a
    // given distance function).
    int drawingOwner() const { return owner; }
    // The title of that drawing (DrawingSet::title), kept once the drawing is deleted.
    QString drawingTitle() const { return title; }

protected:
    QString labelCaption() const override;
    QString resultCaption() const override;

private:
    // The distance of a point from the drawing this deviation measures against, choosing it
    // while the stretch is not fixed.
    DrawingDistance distanceForStretch(const CurveRange& run);

    DrawingDistance distance;
    int owner = -1;
    QString title;
};
