#include "geometryofmeasurement.h"

#include "clickdistacemeasurement.h"
#include "clicklines.h"
#include "drawingstore.h"
#include "geometrypairing.h"
#include "measurementintersections.h"
#include "measurement.h"
#include "plotwidget.h"

namespace {

// The two coefficients of a line element that has a finite line.
bool lineOf(Measurement* m, double* first, double* second)
{
    auto* click = qobject_cast<ClickDistaceMeasurement*>(m);
    if (!click || !click->hasFiniteLine())
        return false;
    const QVector<double>& c = click->lineCoefficients();
    *first = c[0];
    *second = c[1];
    return true;
}

} // namespace

QVector<QPointF> intersectionPoints(Measurement* other, Measurement* current)
{
    if (!other || !current)
        return {};
    QList<QPointF> points;
    switch (pairRule(other->name(), current->name())) {
    case PairRule::Circles: points = intersectCircles(other, current); break;
    case PairRule::LineWithCircle: points = intersectLineWithCircle(other, current); break;
    case PairRule::VerticalLineWithCircle: points = intersectVerticalLineWithCircle(other, current); break;
    case PairRule::VerticalLineWithLine: points = intersectVerticalLineWithLine(other, current); break;
    case PairRule::Lines: points = intersectLines(other, current); break;
    case PairRule::None: break;
    }
    return points.toVector();
}

bool lineCoefficientsOf(Measurement* m, double* first, double* second)
{
    return lineOf(m, first, second);
}

Measurement* createFinishedLine(int type, PlotWidget* plot, double first, double second)
{
    const QVector<double> c = {first, second};
    switch (type) {
    case 22: return new ClickHorizontalLine(plot, c);
    case 23: return new ClickVerticalLine(plot, c);
    case 24: return new ClickDoubleLine(plot, c);
    default: return nullptr;
    }
}

bool plotHoldsDrawing(PlotWidget* plot)
{
    const DrawingStore* store = DrawingStore::find(plot);
    return store && !store->isEmpty();
}
