/*
 * Adapters between the window's derived geometry and the measurement classes. Intersections go to
 * the function the pairing rule picks from the two elements' geometry kinds, and line coefficients
 * come only from click measurements with a finite line. Finished click lines are rebuilt from two
 * coefficients, and the drawing check goes through the plot's drawing store.
 */
#include "geometryofmeasurement.h"

#include "clickdistacemeasurement.h"
#include "clicklines.h"
#include "drawingstore.h"
#include "geometrypairing.h"
#include "measurement.h"
#include "measurementintersections.h"
#include "plotwidget.h"

namespace
{

// The two coefficients of a line element that has a finite line.
bool lineOf(Measurement* m, double* first, double* second)
{
    // A null or non-click measurement, or one without a finite line, gives false and leaves both
    // outputs untouched.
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
    // The rule is symmetric in its two kinds, so the arguments reach the chosen intersection
    // function in the caller's order; None leaves the list empty.
    switch (pairRule(geometryKind(other->type()), geometryKind(current->type()))) {
    case PairRule::Circles:
        points = intersectCircles(other, current);
        break;
    case PairRule::LineWithCircle:
        points = intersectLineWithCircle(other, current);
        break;
    case PairRule::VerticalLineWithCircle:
        points = intersectVerticalLineWithCircle(other, current);
        break;
    case PairRule::VerticalLineWithLine:
        points = intersectVerticalLineWithLine(other, current);
        break;
    case PairRule::Lines:
        points = intersectLines(other, current);
        break;
    case PairRule::None:
        break;
    }
    return points.toVector();
}

bool lineCoefficientsOf(Measurement* m, double* first, double* second)
{
    return lineOf(m, first, second);
}

Measurement* createFinishedLine(int type, PlotWidget* plot, double first, double second)
{
    // Only the three click line types are rebuilt from coefficients.
    const QVector<double> c = {first, second};
    switch (type) {
    case M_CLICK_HORIZONTAL_LINE:
        return new ClickHorizontalLine(plot, c);
    case M_CLICK_VERTICAL_LINE:
        return new ClickVerticalLine(plot, c);
    case M_CLICK_DOUBLE_LINE:
        return new ClickDoubleLine(plot, c);
    default:
        return nullptr;
    }
}

bool plotHoldsDrawing(PlotWidget* plot)
{
    // No store for the plot and an empty store both count as no drawing.
    const DrawingStore* store = DrawingStore::find(plot);
    return store && !store->isEmpty();
}
