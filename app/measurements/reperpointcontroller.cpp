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
            const QPoint pixel{int(px), int(py)};
            QCursor::setPos(parentPlot->mapToGlobal(pixel));
            emit cursorSnapped(pixel);
            const bool was = p->setHighlighted(true);
            changed = changed || !was;
        } else {
            const bool was = p->setHighlighted(false);
            changed = changed || was;
        }
    }
    if (changed)
        parentPlot->replot(QCustomPlot::rpRefreshHint);
}
