#include "reperpointcontroller.h"

#include "measurement.h"
#include "plotwidget.h"
#include "reperpoint.h"

#include <QCursor>
#include <QMouseEvent>

#include <cstdlib>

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
        const int px = int(parentPlot->xAxis->coordToPixel(c.x()));
        const int py = int(parentPlot->yAxis->coordToPixel(c.y()));
        const int d = std::abs(m.x() - px) + std::abs(m.y() - py);
        const Measurement* owner = p->measurement();
        if (d < snapDistance && owner && owner->isFinished()) {
            QCursor::setPos(parentPlot->mapToGlobal(QPoint(px, py)));
            emit cursorSnapped(QPoint(px, py));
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
