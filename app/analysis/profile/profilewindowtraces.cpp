// The profile window's trace flows: reads and recordings (shown by its ReadDisplay), hand-over,
// deletion, joined traces, saving and cutting. The window's construction, wiring and boxes are in
// profileanalisiswidget.cpp.

#include "profileanalisiswidget.h"
#include "ui_profileanalisiswidget.h"

#include "constants.h"
#include "cutpick.h"
#include "dataprovider.h"
#include "devicecontrolwidget.h"
#include "logger.h"
#include "plotwidget.h"
#include "tracegraphsholder.h"
#include "tracelist.h"

#include <QTreeWidgetItem>

// ---------------------------------------------------------------------------------------------
// Reading: what the window shows of it is the read display's

void ProfileAnalisisWidget::dataReadStarted()
{
    m_readDisplay->started(sendingProvider());
}

void ProfileAnalisisWidget::dataBatchReady(int from, int count)
{
    m_readDisplay->batch(sendingProvider(), from, count);
}

void ProfileAnalisisWidget::dataReset()
{
    m_readDisplay->reset(sendingProvider());
}

void ProfileAnalisisWidget::dataReadError(QString text)
{
    m_readDisplay->error(sendingProvider(), text);
}

void ProfileAnalisisWidget::dataReadFinished()
{
    m_readDisplay->finished(sendingProvider());
}

void ProfileAnalisisWidget::drawCurve(TraceGraphsHolder* holder)
{
    if (!holder)
        return;
    holder->updateData(ui->actionRLine->isChecked(), ui->actionRFit->isChecked());
    holder->setScatterMode(ui->actionPTS->isChecked());
}

// ---------------------------------------------------------------------------------------------
// Hand-over, deletion, joining, saving

QList<const AbstractTrace*> ProfileAnalisisWidget::traces() const
{
    return store().traces().values();
}

std::function<QList<TraceRef>()> ProfileAnalisisWidget::visibleTraceLookup()
{
    ProfileSession* session = &m_session;
    return [session, ids = m_graphs.visibleIds()] { return session->shareTraces(ids); };
}

QList<const AbstractTrace*> ProfileAnalisisWidget::visibleTraces() const
{
    return store().lookup(m_graphs.visibleIds());
}

void ProfileAnalisisWidget::onHandOver()
{
    logInfo(QStringLiteral("actionToMeasurement was pressed"));
    const QVector<TraceRef> chosen = m_session.handOver(m_graphs.visibleIds(), graphHolders.size());
    if (!chosen.isEmpty())
        emit readyForMeasurment(chosen);
}

bool ProfileAnalisisWidget::mayRemove(int id)
{
    // The question names the repeat and its trace as their entries do.
    const int parent = m_session.parentOf(id);
    const QTreeWidgetItem* entry = traceList()->findEntry(id);
    const QTreeWidgetItem* parentEntry = parent >= 0 ? traceList()->findEntry(parent) : nullptr;
    return m_session.mayRemove(id, parentEntry != nullptr, entry ? entry->text(0) : QString(),
                               parentEntry ? parentEntry->text(0) : QString());
}

void ProfileAnalisisWidget::discardTrace(int id)
{
    m_session.discard(id, [this, id] { traceList()->removeTrace(store().trace(id)); });
    if (store().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::deleteTrace(int id)
{
    const AbstractTrace* trace = store().trace(id);
    if (m_session.keeps(id)) {
        // The list asks mayRemove before it lets a trace go; a direct call for a trace that
        // is shown or read leaves the trace, and it is listed again.
        if (traceList()->listAgain(trace))
            m_graphs.show(id, true);
        resetView();
        return;
    }
    m_follower.forget(id);
    const int parent = m_session.parentOf(id);
    if (!m_session.remove(id, parent >= 0 && traceList()->isListed(parent)))
        return;
    resetView();
    for (TraceGraphsHolder* h : m_graphs.holders())
        h->refresh();
    if (!isReading())
        updateParamPlots();
    if (store().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::onRemoveOldestTrace()
{
    // The oldest trace that may go with its repeats: traces shown on a tab or still being read
    // are skipped without a word (the cycle runs unattended).
    const int id = store().oldestRemovable();
    if (id < 0)
        return;
    if (traceList()->findEntry(id)) {
        traceList()->removeTrace(store().trace(id));
    } else {
        // Built but never listed (its source did not start): nothing else would remove it.
        deleteTrace(id);
    }
    logInfo(QStringLiteral("Remove trace from tracelist ") + QString::number(id + 1));
}

void ProfileAnalisisWidget::addJoinedTrace(const QVector<QVector<double>>& data)
{
    const AbstractTrace* trace = m_session.addJoinedTrace(data);
    if (!trace)
        return;
    TraceGraphsHolder* holder = makeHolder(trace);
    traceList()->addMainTrace(trace);
    drawCurve(holder);
    plotMain->rescaleAxes(true);
    resetView();
}

void ProfileAnalisisWidget::saveData()
{
    m_session.saveAll();
}

// ---------------------------------------------------------------------------------------------
// Cutting

void ProfileAnalisisWidget::onCut()
{
    logInfo(QStringLiteral("actionCut in profileAyaliswidget"));
    // Only the curves the operator sees are cut, of overlapping ones the selected, each over the
    // range selected on it; the session cuts the trace's group along.
    moveCutToSelectedTrace(graphHolders, store().selectedId());
    m_session.tellUncut(cutShownCurves(m_graphs, m_session, traceList()));
    traceList()->showParamsAgain();
    plotMain->rescaleAxes(true);
    plotMain->deselectAll();
    plotMain->replot(QCustomPlot::rpRefreshHint);
}
