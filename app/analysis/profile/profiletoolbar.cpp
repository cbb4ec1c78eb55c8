/*
 * Runs the profile window's toolbar: each mode action's toggled signal reaches a handler that logs
 * the switch, switches off the modes it excludes and sets the plot's interactions, selection
 * rectangle and cursor, or rebuilds the trace holders' curves. lock and unlock act on the whole
 * action list at once. keepView records the list's check boxes, the actions that are on and both
 * axis ranges, and restoreView applies that record at most once. Cut and RFit are enabled only by
 * their own modes, markers and the R-line.
 */
#include "profiletoolbar.h"
#include "ui_profileanalisiswidget.h"

#include "logger.h"
#include "plotwidget.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracestore.h"

#include <QTreeWidgetItem>

#include <utility>

namespace
{

// Gives the word that ends each handler's log line.
QString onOff(bool on)
{
    return on ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

} // namespace

ProfileToolbar::ProfileToolbar(Ui::ProfileAnalisisWidget* form, PlotWidget* plot, const TraceStore& store,
                               const TraceGraphs& graphs, TraceList* list, QObject* parent)
    : QObject(parent), ui(form), m_plot(plot), m_store(store), m_graphs(graphs), m_list(list)
{
    // Cutting needs the selection mode and straightening the R-line: both start disabled.
    ui->actionCut->setEnabled(false);
    ui->actionRFit->setEnabled(false);
    // toggled fires only on a real change, so unchecking an action that is already off runs no
    // handler.
    connect(ui->actionPAN, &QAction::toggled, this, &ProfileToolbar::onPan);
    connect(ui->actionPTS, &QAction::toggled, this, &ProfileToolbar::onPoints);
    connect(ui->actionRLine, &QAction::toggled, this, &ProfileToolbar::onRLine);
    connect(ui->actionRFit, &QAction::toggled, this, &ProfileToolbar::onRFit);
    connect(ui->actionSelectionZoom, &QAction::toggled, this, &ProfileToolbar::onSelectionZoom);
    connect(ui->actionMarkers, &QAction::toggled, this, &ProfileToolbar::onMarkers);
}

QList<QAction*> ProfileToolbar::actions() const
{
    return {ui->actionReset,         ui->actionPAN,           ui->actionPTS,          ui->actionRLine,
            ui->actionRFit,          ui->actionSelectionZoom, ui->actionMarkers,      ui->actionCut,
            ui->actionToMeasurement, ui->actionReport,        ui->actionTermalPrinter};
}

void ProfileToolbar::lock()
{
    for (QAction* a : actions()) {
        // Unchecking before disabling runs each active mode's off handler, so the plot leaves pan,
        // zoom or selection before the read.
        a->setChecked(false);
        a->setEnabled(false);
    }
}

void ProfileToolbar::unlock()
{
    // Actions are enabled but not checked again; Cut and RFit wait for markers or the R-line to be
    // switched on.
    for (QAction* a : actions())
        if (a != ui->actionCut && a != ui->actionRFit)
            a->setEnabled(true);
}

void ProfileToolbar::keepView()
{
    View view;
    // Only traces that have a list entry are recorded; a trace listed later keeps its own check
    // state on restore.
    for (int id : m_store.traces().keys())
        if (QTreeWidgetItem* entry = m_list->findEntry(id))
            view.checked.insert(id, entry->checkState(0) == Qt::Checked);
    for (QAction* a : actions())
        if (a->isChecked())
            view.actions.append(a);
    view.x = m_plot->xAxis->range();
    view.y = m_plot->yAxis->range();
    view.valid = true;
    m_view = view;
}

bool ProfileToolbar::restoreView()
{
    // The kept view is emptied as it is taken, so a second call returns false.
    const View view = std::exchange(m_view, {});
    if (!view.valid)
        return false;
    for (auto it = view.checked.constBegin(); it != view.checked.constEnd(); ++it)
        if (QTreeWidgetItem* entry = m_list->findEntry(it.key()))
            entry->setCheckState(0, it.value() ? Qt::Checked : Qt::Unchecked);
    // Switched on again in their order, each with its own handler (modes, enabled actions).
    for (QAction* a : view.actions)
        if (a->isEnabled() || a == ui->actionRFit || a == ui->actionCut) {
            a->setEnabled(true);
            a->setChecked(true);
        }
    m_plot->xAxis->setRange(view.x);
    m_plot->yAxis->setRange(view.y);
    m_plot->replot(QCustomPlot::rpRefreshHint);
    return true;
}

void ProfileToolbar::onPan(bool on)
{
    logInfo(QStringLiteral("actionPAN in profilewidget ") + onOff(on));
    if (on) {
        // Markers and zoom are turned off first: their off handlers reset the interactions and
        // rectangle mode, which would otherwise overwrite pan's settings below.
        ui->actionMarkers->setChecked(false);
        ui->actionSelectionZoom->setChecked(false);
        m_plot->setInteractions(int(QCP::iRangeDrag | QCP::iRangeZoom));
        m_plot->setSelectionRectMode(int(PlotWidget::srmNone));
        m_plot->setCursor(Qt::OpenHandCursor);
    } else {
        m_plot->unsetCursor();
    }
}

void ProfileToolbar::onSelectionZoom(bool on)
{
    logInfo(QStringLiteral("actionSelectionZoom in profileAyaliswidget ") + onOff(on));
    if (on) {
        ui->actionPAN->setChecked(false);
        ui->actionMarkers->setChecked(false);
        m_plot->setSelectionRectMode(int(PlotWidget::srmZoom));
    } else {
        m_plot->setSelectionRectMode(int(PlotWidget::srmNone));
    }
}

void ProfileToolbar::onMarkers(bool on)
{
    logInfo(QStringLiteral("actionMarkers in profileAyaliswidget ") + onOff(on));
    if (on) {
        ui->actionCut->setEnabled(true);
        ui->actionPAN->setChecked(false);
        ui->actionSelectionZoom->setChecked(false);
        m_plot->setInteractions(int(QCP::iSelectPlottables) | PlotWidget::iKeepSelections |
                                PlotWidget::iRangeSelection);
        m_plot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
        // Only visible curves take a data-range selection, so a cut never picks points of a hidden
        // trace.
        for (TraceGraphsHolder* h : qAsConst(m_graphs.holders()))
            h->setSelectable(h->isVisible() ? QCP::stDataRange : QCP::stNone);
    } else {
        m_plot->setInteractions(int(QCP::iSelectPlottables));
        m_plot->setSelectionRectMode(int(PlotWidget::srmNone));
        ui->actionCut->setEnabled(false);
    }
}

void ProfileToolbar::onPoints(bool on)
{
    logInfo(QStringLiteral("actionPTS in profileAyaliswidget ") + onOff(on));
    // Hidden holders switch too, so they show the same style when made visible.
    for (TraceGraphsHolder* h : qAsConst(m_graphs.holders()))
        h->setScatterMode(on);
    m_plot->replot(QCustomPlot::rpRefreshHint);
}

void ProfileToolbar::onRLine(bool on)
{
    logInfo(QStringLiteral("actionRLine in profileAyaliswidget ") + onOff(on));
    // Unchecking RFit first runs onRFit(false) while the R-line data is still in use; then the
    // loop below drops the R-line.
    if (!on)
        ui->actionRFit->setChecked(false);
    for (TraceGraphsHolder* h : qAsConst(m_graphs.holders())) {
        if (!h->isVisible())
            continue;
        h->updateData(on, false);
        // With no visible holder, RFit's enabled state is left as it was.
        ui->actionRFit->setEnabled(on);
    }
    m_plot->replot(QCustomPlot::rpRefreshHint);
}

void ProfileToolbar::onRFit(bool on)
{
    logInfo(QStringLiteral("actionRFit in profileAyaliswidget ") + onOff(on));
    // The R-line stays on here, because RFit can only be enabled while the R-line is on.
    for (TraceGraphsHolder* h : qAsConst(m_graphs.holders()))
        if (h->isVisible())
            h->updateData(true, on);
    // The margins of the reset view: rescaled bare, the curve's extremes lay on the frame.
    ui->actionReset->trigger();
}
