/*
 * Measures a thread's mean line on the clicked trace. When the left mouse button is released, the
 * points of the plot's selection-marker curve are copied in their stored order and handed to
 * ThreadLineSearch. The fitted line is stored as [slope, intercept] and drawn between the first
 * and last point's x. The fitted line is also scaled along with the measurement's own items.
 */
#include "threadmeasurement.h"

#include "emeasurements.h"
#include "plotwidget.h"
#include "threadsearch.h"

#include <QMouseEvent>

#include <cmath>

Thread::Thread(PlotWidget* plot, int curveCount)
    : ClickDistaceMeasurement(M_THREAD, plot, measurementTypeName(M_THREAD), curveCount)
{
    // The line stays hidden until a search has given it finite ends.
    fitLine = new QCPItemLine(plot);
    fitLine->setVisible(false);
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &Thread::onRelease));
}

Thread::~Thread()
{
    removeFromPlot({fitLine});
}

void Thread::onRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Without a selection-marker curve there is nothing to fit, so the measurement stays open.
    QCPCurve* curve = parentPlot->selectionMarkerCurve();
    if (!curve)
        return;
    QVector<QPointF> points;
    points.reserve(curve->data()->size());
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
        points << QPointF(it->key, it->value);

    ThreadLineSearch search(points);
    const Algos::RMS line = search.run();
    coefficients.clear();
    // The search's coefficients are [c0, c1] of y = c0 + c1·x; they are stored swapped, as [slope,
    // intercept].
    coefficients << line.getCoeff(1) << line.getCoeff(0);

    if (!points.isEmpty()) {
        const double xa = points.first().x();
        const double xb = points.last().x();
        const double ya = line.evaluate(xa);
        const double yb = line.evaluate(xb);
        fitLine->start->setCoords(xa, ya);
        fitLine->end->setCoords(xb, yb);
        // A NaN line (fewer than two distinct abscissas) keeps its item hidden.
        fitLine->setVisible(std::isfinite(ya) && std::isfinite(yb));
    }
    finish();
    emit measumentFinished();
}

void Thread::rescale(double factor)
{
    ClickDistaceMeasurement::rescale(factor);
    // Both coordinates of each end are multiplied, so the line follows the rescaled plot.
    fitLine->start->setCoords(fitLine->start->coords() * factor);
    fitLine->end->setCoords(fitLine->end->coords() * factor);
}
