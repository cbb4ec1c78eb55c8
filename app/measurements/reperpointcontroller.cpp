#include "reperpointcontroller.h"

#include "measurement.h"
#include "plotwidget.h"
#include "reperpoint.h"

#include <QCursor>
#include <QMouseEvent>

#include <cmath>

ReperPointController::ReperPointController(PlotWidget* plot) : parentPlot(plot) {}

void ReperPointController::reperPointChanged(ReperPoint* p)
{
    if (p && !points.contains(p))
        points.insert(p, p);
}

void ReperPointController::reperPointRemoved(ReperPoint* p)
{
    points.remove(p);
}

void ReperPointController::enableSelection()
{
    for (ReperPoint* p : qAsConst(points))
        p->enableSelection();
}

void ReperPointController::disableSelection()
{
    for (ReperPoint* p : qAsConst(points))
        p->disableSelection();
}

void ReperPointController::mouseMove(QMouseEvent* e)
{
    if (points.isEmpty() || !e || !parentPlot)
        return;
    bool changed = false;
    const QPoint m = e->pos();
    // The nearest finished point within reach takes the cursor, the others are let go: snapping
    // to each in turn would move the cursor back and forth between two near points (each move
    // to one brings the pointer's event within reach of the other), without end.
    ReperPoint* nearest = nullptr;
    QPoint nearestPixel;
    double nearestDistance = snapDistance;
    for (ReperPoint* p : qAsConst(points)) {
        const QPointF c = p->position();
        // Truncated to whole pixels but kept in doubles: a point far off the plot (a fitted
        // centre of a nearly straight run) lies beyond the int range. Only a point within
        // reach is turned into an int pixel.
        const double px = std::trunc(parentPlot->xAxis->coordToPixel(c.x()));
        const double py = std::trunc(parentPlot->yAxis->coordToPixel(c.y()));
        const double d = std::abs(m.x() - px) + std::abs(m.y() - py);
        const Measurement* owner = p->measurement();
        if (d < nearestDistance && owner && owner->isFinished()) {
            nearest = p;
            nearestPixel = QPoint{int(px), int(py)};
            nearestDistance = d;
        }
    }
    for (ReperPoint* p : qAsConst(points)) {
        const bool on = p == nearest;
        const bool was = p->setHighlighted(on);
        changed = changed || was != on;
    }
    if (nearest) {
        // The pointer already there needs no move (its own event would come back here).
        if (m != nearestPixel)
            QCursor::setPos(parentPlot->mapToGlobal(nearestPixel));
        emit cursorSnapped(nearestPixel);
    }
    // During a drag the replot the drag queues draws it too, once for the move.
    if (changed)
        parentPlot->replot(e->buttons() != Qt::NoButton ? QCustomPlot::rpQueuedReplot
                                                        : QCustomPlot::rpRefreshHint);
}
