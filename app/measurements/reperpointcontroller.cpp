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
    // Every point within reach is highlighted, and the pointer goes once, onto the last of them.
    // Moving it onto each in turn sent it back and forth for ever between two points within
    // reach of each other (every move of the pointer comes back as a mouse move).
    bool snapped = false;
    QPoint snapPixel;
    for (ReperPoint* p : qAsConst(points)) {
        const QPointF c = p->position();
        // Truncated to whole pixels but kept in doubles: a point far off the plot (a fitted
        // centre of a nearly straight run) lies beyond the int range. Only a point within
        // reach is turned into an int pixel.
        const double px = std::trunc(parentPlot->xAxis->coordToPixel(c.x()));
        const double py = std::trunc(parentPlot->yAxis->coordToPixel(c.y()));
        const double d = std::abs(m.x() - px) + std::abs(m.y() - py);
        const Measurement* owner = p->measurement();
        if (d < snapDistance && owner && owner->isFinished()) {
            snapped = true;
            snapPixel = QPoint(int(px), int(py));
            const bool was = p->setHighlighted(true);
            changed = changed || !was;
        } else {
            const bool was = p->setHighlighted(false);
            changed = changed || was;
        }
    }
    if (snapped) {
        if (snapPixel != m)
            QCursor::setPos(parentPlot->mapToGlobal(snapPixel));
        emit cursorSnapped(snapPixel);
    }
    if (changed)
        parentPlot->replot(QCustomPlot::rpRefreshHint);
}
