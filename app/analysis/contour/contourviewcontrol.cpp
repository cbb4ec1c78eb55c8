/*
 * Controls how the contour plot is viewed: pan, x or y wheel scaling, middle-button dragging, the
 * equal-scale fit and the view kept across a unit change. Each view button's mode owns one wheel
 * connection, which startViewMode replaces and endViewMode drops. Unit changes are two calls in
 * order: beginUnitChange, while the axes still hold the old unit, stores the view in micrometres,
 * and showKeptStretch, once the ranges are in the new unit, shows it again.
 */
#include "contourviewcontrol.h"
#include "ui_contouranalisiswidget.h"

#include "contourview.h"
#include "logger.h"
#include "plotwidget.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ContourViewControl::ContourViewControl(Ui::ContourAnalisisWidget* form, const QVector<QCPCurve*>* curves,
                                       QObject* parent)
    : QObject(parent), ui(form), curves(curves)
{
    // The filter sees the plot's mouse events before QCustomPlot does, so the middle button pans
    // in every mode.
    ui->plot->installEventFilter(this);
    // With no mode chosen, the wheel zooms and dragging does nothing.
    ui->plot->setInteractions(QCP::iRangeZoom);
    connect(ui->pushButtonPAN, &QPushButton::clicked, this, [this](bool checked) {
        if (!checked) {
            endViewMode(&panWheel);
            return;
        }
        startViewMode(ui->pushButtonPAN, "PushButtonPAN was clicked", QCP::iRangeDrag | QCP::iRangeZoom,
                      Qt::OpenHandCursor, &panWheel, [](int delta) {
                          logInfo(delta > 0 ? QStringLiteral("Zoom in scale")
                                            : QStringLiteral("Zoom out scale"));
                      });
        // In pan mode a left drag moves the view, so it must not draw a selection rectangle as
        // well.
        ui->plot->setSelectionRectMode(QCP::srmNone);
    });
    connect(ui->pushButtonResetScale, &QPushButton::clicked, this, [this]() {
        logInfo(QStringLiteral("PushButtonResetScale was clicked"));
        resetScale();
        ui->actionScale->toggle();
    });
    connect(ui->pushButtonScaleX, &QPushButton::clicked, this, [this](bool checked) {
        if (!checked) {
            endViewMode(&xWheel);
            return;
        }
        startViewMode(ui->pushButtonScaleX, "PushButtonScaleX was clicked", QCP::iRangeDrag,
                      Qt::SizeHorCursor, &xWheel, [this](int delta) { scaleAxesByWheel(true, delta); });
    });
    connect(ui->pushButtonScaleY, &QPushButton::clicked, this, [this](bool checked) {
        if (!checked) {
            endViewMode(&yWheel);
            return;
        }
        startViewMode(ui->pushButtonScaleY, "PushButtonScaleY was clicked", QCP::iRangeDrag,
                      Qt::SizeVerCursor, &yWheel, [this](int delta) { scaleAxesByWheel(false, delta); });
    });
}

void ContourViewControl::startViewMode(QPushButton* button, const char* logText, int interactions,
                                       Qt::CursorShape cursor, QMetaObject::Connection* slot,
                                       std::function<void(int)> wheel)
{
    // The previous connection of this mode is cut before a new one is made; without that, each
    // press would add another wheel handler and one wheel step would scale several times.
    logInfo(QString::fromUtf8(logText));
    ui->plot->setInteractions(interactions);
    ui->plot->setCursor(cursor);
    disconnect(*slot);
    *slot = connect(ui->plot, &QCustomPlot::mouseWheel, this,
                    [wheel](QWheelEvent* e) { wheel(e->angleDelta().y()); });
    ui->actionScale->setIcon(button->icon());
    ui->actionScale->toggle();
    button->setCheckable(false);
}

void ContourViewControl::endViewMode(QMetaObject::Connection* slot)
{
    // Only this mode's wheel handler goes; the interactions it set stay until another mode sets
    // its own.
    ui->plot->unsetCursor();
    disconnect(*slot);
    *slot = QMetaObject::Connection();
}

void ContourViewControl::scaleAxesByWheel(bool xAxis, int delta)
{
    if (xAxis)
        logInfo(delta > 0 ? QStringLiteral("Zoom in scale on x-axis")
                          : QStringLiteral("Zoom out scale on x-axis"));
    else
        logInfo(delta > 0 ? QStringLiteral("Zoom in scale on y-axis")
                          : QStringLiteral("Zoom out scale on y-axis"));
    // Each curve's axis in turn, as the curves are drawn (one pair of axes for all of them).
    for (QCPCurve* curve : *curves) {
        // Each curve's own axis is taken; as all curves share one pair, it is scaled once per
        // curve.
        QCPAxis* axis = xAxis ? curve->keyAxis() : curve->valueAxis();
        if (!axis)
            continue;
        const double f = axis->axisRect()->rangeZoomFactor(axis->orientation());
        // The range is scaled about its centre by f^(delta/120): with f = 0.85 one notch (120)
        // makes the range 85 % of its size, and two notches make it about 72 %.
        axis->scaleRange(wheelScaleFactor(f, delta), axis->range().center());
    }
    ui->plot->replot(QCustomPlot::rpRefreshHint);
}

bool ContourViewControl::resetScale(bool drawLater)
{
    const std::optional<Extent> extent = curvesExtent(ui->plot);
    const std::optional<SquareView> view = extent ? squareView(*extent) : std::nullopt;
    // No points, one point or a constant contour: the ranges stay as they are.
    if (view && !fitEqualScale(ui->plot->xAxis, ui->plot->yAxis, *extent)) {
        ui->plot->xAxis->setRange(view->centreX - view->halfSpan, view->centreX + view->halfSpan);
        ui->plot->yAxis->setRange(view->centreY - view->halfSpan, view->centreY + view->halfSpan);
    }
    // The layout places the axes anew (tick labels of another unit are wider or narrower): the
    // equal scale is set again on the rectangle they leave, until the rectangle stays; the plot
    // is drawn once, at the end.
    ui->plot->layOutAxesOnly();
    // At most four rounds: each fit can change the tick labels' width and so the rectangle, and
    // the loop stops as soon as a layout leaves the size as it was.
    for (int round = 0; round < 4 && view; ++round) {
        const QSize laidOut = ui->plot->axisRect()->size();
        if (!fitEqualScale(ui->plot->xAxis, ui->plot->yAxis, *extent))
            break;
        ui->plot->layOutAxesOnly();
        if (ui->plot->axisRect()->size() == laidOut)
            break;
    }
    // Drawn later: the labels find their places now, the drawing comes in an event of its own.
    if (drawLater && ui->plot->isVisible())
        ui->plot->layOutWithoutDrawing();
    ui->plot->replot(drawLater ? QCustomPlot::rpQueuedReplot : QCustomPlot::rpRefreshHint);
    return view.has_value();
}

void ContourViewControl::redrawLater()
{
    if (ui->plot->isVisible())
        ui->plot->layOutWithoutDrawing();
    ui->plot->replot(QCustomPlot::rpQueuedReplot);
}

namespace
{
// Axis ranges are in the current unit; dividing by `perMicrometre` gives micrometres, so views
// taken in different units compare.
Extent viewOf(const QCPAxis* x, const QCPAxis* y, double perMicrometre)
{
    return {x->range().lower / perMicrometre, x->range().upper / perMicrometre,
            y->range().lower / perMicrometre, y->range().upper / perMicrometre};
}

bool sameView(const Extent& a, const Extent& b)
{
    // The tolerance is relative to the larger span, so a conversion round trip counts as the same
    // view at any size.
    const double tolerance = 1e-9 * std::max(a.maxX - a.minX, a.maxY - a.minY);
    return std::abs(a.minX - b.minX) <= tolerance && std::abs(a.maxX - b.maxX) <= tolerance &&
           std::abs(a.minY - b.minY) <= tolerance && std::abs(a.maxY - b.maxY) <= tolerance;
}
} // namespace

void ContourViewControl::beginUnitChange(double perMicrometre)
{
    if (!(perMicrometre > 0.0))
        return;
    const Extent now = viewOf(ui->plot->xAxis, ui->plot->yAxis, perMicrometre);
    // When the operator has not moved the view since the last change showed it, the stretch stored
    // earlier is kept, so mm→µm→mm returns the same view rather than one drifted by rounding.
    if (keptStretch && lastShown && sameView(now, *lastShown))
        return;
    keptStretch = now;
    // The scale of y to that of x (1 at equal scale; the x and y wheel modes change it).
    const QRect r = ui->plot->axisRect()->rect();
    // The scale is units per pixel on each axis. Example: x 1000 µm over 500 px gives 2 and y 500
    // µm over 500 px gives 1, so keptAspect is 0.5.
    const double sx = (now.maxX - now.minX) / std::max(1, r.width());
    const double sy = (now.maxY - now.minY) / std::max(1, r.height());
    keptAspect = sx > 0.0 && std::isfinite(sy / sx) ? sy / sx : 1.0;
}

void ContourViewControl::showKeptStretch(double perMicrometre)
{
    if (keptStretch && perMicrometre > 0.0) {
        const Extent e{keptStretch->minX * perMicrometre, keptStretch->maxX * perMicrometre,
                       keptStretch->minY * perMicrometre, keptStretch->maxY * perMicrometre};
        // The stretch whole at its scale on the rectangle the new unit's tick labels leave (laid
        // out again until it stays; a layout takes the ticks the one before it refreshed).
        const auto layOut = [this] {
            ui->plot->layOutAxesOnly();
            ui->plot->layOutAxesOnly();
        };
        layOut();
        for (int round = 0; round < 4; ++round) {
            const QRect r = ui->plot->axisRect()->rect();
            if (r.width() <= 0 || r.height() <= 0)
                break;
            // The larger of the needed x scale and the y scale over aspect, so the whole stretch
            // fits. Example: stretch 2000 × 500 on 1000 × 500 px with aspect 1 gives 2, so x spans
            // 2000 and y spans 1000.
            const double scale =
                std::max((e.maxX - e.minX) / r.width(), (e.maxY - e.minY) / (keptAspect * r.height()));
            if (!(scale > 0.0) || !std::isfinite(scale))
                break;
            const double cx = (e.minX + e.maxX) / 2, cy = (e.minY + e.maxY) / 2;
            const double sy = scale * keptAspect;
            ui->plot->xAxis->setRange(cx - scale * r.width() / 2, cx + scale * r.width() / 2);
            ui->plot->yAxis->setRange(cy - sy * r.height() / 2, cy + sy * r.height() / 2);
            layOut();
            if (ui->plot->axisRect()->rect() == r)
                break;
        }
        // Stored in micrometres so that beginUnitChange can tell whether the operator moved the
        // view since.
        lastShown = viewOf(ui->plot->xAxis, ui->plot->yAxis, perMicrometre);
    }
    redrawLater();
}

bool ContourViewControl::eventFilter(QObject* watched, QEvent* event)
{
    // Only the plot is filtered, and events of other objects pass through untouched.
    if (watched != ui->plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::MiddleButton) {
            panLastPos = e->pos();
            // Pressing the middle button starts a pan; the press is consumed so that QCustomPlot
            // does not act on it.
            panActive = true;
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!panActive)
            break;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->pos();
        QCPAxis* x = ui->plot->xAxis;
        QCPAxis* y = ui->plot->yAxis;
        const int w = std::max(1, ui->plot->width());
        const int h = std::max(1, ui->plot->height());
        // A pixel offset becomes a range shift through the range size per widget pixel. Y is
        // reversed because screen y grows downward, so dragging down moves the view up.
        x->moveRange((panLastPos.x() - p.x()) * x->range().size() / w);
        y->moveRange((p.y() - panLastPos.y()) * y->range().size() / h);
        ui->plot->replot(QCustomPlot::rpRefreshHint);
        // The last position moves with each step, so every move shifts the view only by the
        // distance since the one before.
        panLastPos = p;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::MiddleButton) {
            panActive = false;
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
