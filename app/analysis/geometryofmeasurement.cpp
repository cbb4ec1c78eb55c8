/*
 * Connects measurement elements to the Algos intersection formulas. circleOf and lineOf extract a
 * circle or a line from an element and reject non-finite or degenerate values. intersectionPoints
 * chooses the formula from the pair rule for the two elements' names. The file also returns a line
 * element's coefficients, creates finished line elements by type number, and reports whether a
 * plot holds a drawing. An empty result means either no points or unusable input.
 */
#include "geometryofmeasurement.h"

#include "circumfagmeasurement.h"
#include "clickdistacemeasurement.h"
#include "clicklines.h"
#include "drawingstore.h"
#include "geometrypairing.h"
#include "intersections.h"
#include "measurement.h"
#include "plotwidget.h"

#include <cmath>

namespace {

bool circleOf(Measurement* m, Algos::Circle* circle)
{
    double cx = 0.0, cy = 0.0, r = 0.0;
    if (!circleOfElement(m, &cx, &cy, &r))
        return false;
    // NaN, infinite values and a zero or negative radius are rejected, so no degenerate circle
    // reaches the formulas.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r <= 0.0)
        return false;
    *circle = {cx, cy, r};
    return true;
}

// The line of a line element, y = k·x + b (for the vertical line, b is its x position).
bool lineOf(Measurement* m, Algos::Line* line)
{
    auto* click = qobject_cast<ClickDistaceMeasurement*>(m);
    // Only click-distance elements with a finite line qualify, and that is checked before the two
    // coefficients are read.
    if (!click || !click->hasFiniteLine())
        return false;
    const QVector<double>& c = click->lineCoefficients();
    *line = {c[0], c[1]};
    return true;
}

const QString circleName = QStringLiteral("Окружность");
const QString verticalName = QStringLiteral("Вертикальная прямая");

} // namespace

QVector<QPointF> intersectionPoints(Measurement* other, Measurement* current)
{
    if (!other || !current)
        return {};
    Algos::Circle c1, c2;
    Algos::Line l1, l2;
    // The rule depends on both names; in the mixed cases the circle or vertical line is found by
    // name, so the argument order does not matter.
    switch (pairRule(other->name(), current->name())) {
    case PairRule::Circles:
        if (circleOf(other, &c1) && circleOf(current, &c2))
            return Algos::intersectCircles(c1, c2);
        return {};
    case PairRule::LineWithCircle: {
        // When `other` is not named as a circle, `current` is taken as the circle; if it is not
        // one, circleOf fails and the result is empty.
        Measurement* circle = other->name() == circleName ? other : current;
        Measurement* line = circle == other ? current : other;
        if (circleOf(circle, &c1) && lineOf(line, &l1))
            return Algos::intersectLineWithCircle(l1, c1);
        return {};
    }
    case PairRule::VerticalLineWithCircle: {
        Measurement* circle = other->name() == circleName ? other : current;
        Measurement* line = circle == other ? current : other;
        if (circleOf(circle, &c1) && lineOf(line, &l1))
            return Algos::intersectVerticalLineWithCircle(l1.b, c1);
        return {};
    }
    case PairRule::VerticalLineWithLine: {
        Measurement* vertical = other->name() == verticalName ? other : current;
        Measurement* line = vertical == other ? current : other;
        if (lineOf(vertical, &l1) && lineOf(line, &l2))
            return Algos::intersectVerticalLineWithLine(l1.b, l2);
        return {};
    }
    case PairRule::Lines:
        if (lineOf(other, &l1) && lineOf(current, &l2))
            return Algos::intersectLines(l1, l2);
        return {};
    case PairRule::None:
        break;
    }
    // No rule, or a rule without a case, gives no points.
    return {};
}

bool lineCoefficientsOf(Measurement* m, double* first, double* second)
{
    Algos::Line line;
    // On failure the outputs are left untouched.
    if (!lineOf(m, &line))
        return false;
    *first = line.k;
    *second = line.b;
    return true;
}

Measurement* createFinishedLine(int type, PlotWidget* plot, double first, double second)
{
    const QVector<double> c = {first, second};
    // Only these three type numbers create an element; any other gives null. The two coefficients
    // are passed as given.
    switch (type) {
    case 22: return new ClickHorizontalLine(plot, c);
    case 23: return new ClickVerticalLine(plot, c);
    case 24: return new ClickDoubleLine(plot, c);
    default: return nullptr;
    }
}

bool plotHoldsDrawing(PlotWidget* plot)
{
    // A plot with no store counts as holding no drawing.
    const DrawingStore* store = DrawingStore::find(plot);
    return store && !store->isEmpty();
}
