#include "drawingfit.h"

#include "drawingindex.h"

#include <QDebug>

#include <cmath>

namespace
{

// A guard against an endless run of ever smaller improvements.
constexpr int maxSearchSteps = 100000;

// One pattern search along a single parameter: probes at ±step from the current state, moves
// to the better probe when it improves `best`, otherwise halves the step.
template <typename GoOn, typename Move>
double patternSearch(Drawing& drawing, double step, double best, GoOn goOn, Move move,
                     const QVector<QPointF>& points)
{
    for (int n = 0; goOn(step) && n < maxSearchSteps; ++n) {
        Drawing plus = drawing;
        move(plus, step);
        const double e1 = drawingFitError(plus, points);
        Drawing minus = drawing;
        move(minus, -step);
        const double e2 = drawingFitError(minus, points);
        if (best > e1 && e1 < e2) {
            drawing = std::move(plus);
            best = e1;
        } else if (e1 > e2 && best > e2) {
            drawing = std::move(minus);
            best = e2;
        } else {
            step /= 2;
        }
    }
    return best;
}

} // namespace

double fitDrawingRotation(Drawing& drawing, const QPointF& centre, const QVector<QPointF>& points)
{
    double best = 1e308;
    double bestAngle = 0;
    Drawing turned = drawing;
    turned.rotate(180, centre);
    const double e180 = drawingFitError(turned, points);
    if (e180 < best) {
        best = e180;
        bestAngle = 180;
    }
    const double e0 = drawingFitError(drawing, points);
    if (e0 < best) {
        best = e0;
        bestAngle = 360;
    }
    if (bestAngle == 180)
        drawing = std::move(turned);

    best = patternSearch(
        drawing, 90, best, [](double d) { return d >= 0.001; },
        [&centre](Drawing& d, double angle) { d.rotate(angle, centre); }, points);
    qDebug() << "Error after rotation guess" << best;
    return best;
}

double fitDrawingShift(Drawing& drawing, double startStep, const QVector<QPointF>& points)
{
    double best = drawingFitError(drawing, points);
    qDebug() << "Before calculating" << best;
    const double finest = std::abs(startStep) * kShiftFitResolution;
    auto goOn = [finest](double s) { return s > finest; };
    // A round after the first only mends what moving along the other direction spoiled: it
    // starts at twice the distance the round before moved the drawing, and none follows a round
    // that moved it less than the finest step.
    auto anchor = [&drawing]() {
        const QVector<double>& v =
            drawing.entities.isEmpty() ? QVector<double>() : drawing.entities[0].params;
        return v.size() >= 2 ? QPointF(v[0], v[1]) : QPointF();
    };
    double step = startStep;
    for (int round = 0; round < kShiftFitRounds; ++round) {
        const QPointF from = anchor();
        best = patternSearch(
            drawing, step, best, goOn, [](Drawing& d, double s) { d.translate(0, s); }, points);
        best = patternSearch(
            drawing, step, best, goOn, [](Drawing& d, double s) { d.translate(s, 0); }, points);
        const QPointF moved = anchor() - from;
        const double distance = std::hypot(moved.x(), moved.y());
        if (!(distance > finest))
            break;
        step = 2 * distance;
    }
    qDebug() << "Error after shift" << best;
    return best;
}
