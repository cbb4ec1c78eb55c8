// The profile window's trace flows: reads and recordings, hand-over, deletion, joined traces,
// saving and cutting. The window's construction, wiring and boxes are in profileanalisiswidget.cpp.

#include "profileanalisiswidget.h"
#include "ui_profileanalisiswidget.h"

#include "constants.h"
#include "cutpick.h"
#include "dataprovider.h"
#include "devicecontrolwidget.h"
#include "filedataprovider.h"
#include "logger.h"
#include "plotwidget.h"
#include "profiletoolbar.h"
#include "profiletrace.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracelistrules.h"

#include <QTreeWidgetItem>

#include <algorithm>
#include <climits>
#include <optional>

namespace
{

void logInfo(const QString& text)
{
    logger.log(LogLevel::INFO, text.toStdString());
}

} // namespace

TraceGraphsHolder* ProfileAnalisisWidget::holderOfSender() const
{
    DataProvider* p = sendingProvider();
    AbstractTrace* trace = p ? p->trace() : nullptr;
    return trace ? graphHolders.value(trace->id, nullptr) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading

void ProfileAnalisisWidget::dataReadStarted()
{
    DataProvider* p = sendingProvider();
    AbstractTrace* trace = p ? p->trace() : nullptr;
    if (!trace)
        return;
    // A file that turns out unreadable leaves the window as it was before its read.
    if (!p->isLive())
        m_toolbar->keepView();
    m_toolbar->lock();
    traceList()->uncheckProfileTraces();
    emit lockButtons();
    m_store.setReading(trace->id);
    makeHolder(trace);
    m_follower.begin(trace->id);
    if (trace->getType() == AT_ADDITIONAL_TRACE) {
        traceList()->addAdditionalTrace(trace, false);
    } else {
        // A file source has set the trace's path before its read started: the entry is named
        // after the file being read.
        traceList()->addMainTrace(trace);
    }
}

void ProfileAnalisisWidget::dataBatchReady(int from, int count)
{
    // A batch announced before the read's start (a live source) finds no plot objects yet:
    // its points appear when the read ends.
    TraceGraphsHolder* holder = holderOfSender();
    if (!holder || !holder->traceCurve || from < 0 || count <= 0)
        return;
    m_follower.announce(holder->traceId, int(std::min<qint64>(qint64(from) + count, INT_MAX)));
}

void ProfileAnalisisWidget::dataReset()
{
    // The source has cleared the trace's points itself; only the curve is emptied here.
    TraceGraphsHolder* holder = holderOfSender();
    if (!holder)
        return;
    holder->clearCurve();
    m_follower.reset(holder->traceId);
}

void ProfileAnalisisWidget::dataReadError(QString text)
{
    // A file that could not be read leaves nothing behind but this message: its trace goes
    // when its read ends.
    DataProvider* p = sendingProvider();
    if (p && !p->isLive() && p->trace())
        m_failedReads.insert(p->trace()->id);
    showWarning(QStringLiteral("Ошибка чтения трассы"), text);
}

void ProfileAnalisisWidget::dataReadFinished()
{
    DataProvider* p = sendingProvider();
    if (!p)
        return;
    m_follower.stop();
    // Found by address only: a trace that went while it was read is not touched.
    const int id = p->trace() ? m_store.traces().key(p->trace(), -1) : -1;
    if (id < 0 || m_failedReads.remove(id)) {
        m_toolbar->unlock();
        m_store.setReading(-1);
        emit unlockButtons();
        if (id >= 0) {
            discardTrace(id);
            if (!m_toolbar->restoreView())
                resetView();
        }
        return;
    }
    m_toolbar->forgetView();
    const bool live = p->isLive();
    const auto* file = qobject_cast<const FileDataProvider*>(p);
    const ProfileSession::ReadEnd end = m_session.endRead(id, live, file ? file->facts() : FileFacts());
    // A question may have waited for the operator.
    AbstractTrace* trace = m_store.trace(id);
    if (trace && trace->getType() != AT_ADDITIONAL_TRACE)
        traceList()->setEntryName(id, mainTraceEntryName(trace->getFilePath()));
    if (!trace) {
        m_toolbar->unlock();
        emit unlockButtons();
        return;
    }
    // Curves, axes, the info panel's layout and the selection all change below: the plots are
    // drawn once, at the end, instead of after each change (a million points per drawing).
    std::optional<PlotWidget::ReplotBatch> batch(std::in_place, {plotMain, plotHist, plotRMR});
    const QVector<AbstractTrace*> repeats = m_session.adoptRepeats(id, processingControls());
    if (!live)
        m_session.startParamsAtReadEnd(id);
    for (AbstractTrace* child : repeats) {
        drawCurve(makeHolder(child));
        traceList()->addAdditionalTrace(child, true);
        m_graphs.holder(child->id)->setVisible(false);
    }
    drawCurve(m_graphs.holder(id));
    settingsChanged();
    if (live) {
        // The operator sees the trace while the automatic cut-off choice may ask about it; the
        // curve follows the cut-off chosen.
        batch.reset();
        if (m_graphs.holder(id) && m_session.chooseCutoff(id, end))
            rerunChain(id);
        batch.emplace({plotMain, plotHist, plotRMR});
    }
    plotMain->rescaleAxes(true);
    resetView();
    m_toolbar->unlock();
    emit unlockButtons();
    traceList()->selectTrace(id);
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

QList<AbstractTrace*> ProfileAnalisisWidget::traces() const
{
    return m_store.traces().values();
}

std::function<QList<AbstractTrace*>()> ProfileAnalisisWidget::visibleTraceLookup() const
{
    QList<int> ids;
    for (AbstractTrace* t : visibleTraces())
        ids.append(t->id);
    const TraceStore* store = &m_store;
    return [store, ids] { return store->lookup(ids); };
}

QList<AbstractTrace*> ProfileAnalisisWidget::visibleTraces() const
{
    QList<AbstractTrace*> out;
    for (auto it = graphHolders.constBegin(); it != graphHolders.constEnd(); ++it)
        if (it.value() && it.value()->isVisible() && it.value()->trace)
            out.append(it.value()->trace);
    return out;
}

void ProfileAnalisisWidget::onHandOver()
{
    logInfo(QStringLiteral("actionToMeasurement was pressed"));
    QList<int> visible;
    for (AbstractTrace* t : visibleTraces())
        visible.append(t->id);
    const QVector<AbstractTrace*> chosen = m_session.handOver(visible, graphHolders.size());
    if (!chosen.isEmpty())
        emit readyForMeasurment(chosen);
}

bool ProfileAnalisisWidget::mayRemove(int id)
{
    if (m_discarding)
        return true;
    // The question names the repeat and its trace as their entries do.
    auto* profile = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    AbstractTrace* parent = profile ? profile->parentTrace : nullptr;
    const QTreeWidgetItem* entry = traceList()->findEntry(id);
    const QTreeWidgetItem* parentEntry = parent ? traceList()->findEntry(parent->id) : nullptr;
    return m_session.mayRemove(id, parentEntry != nullptr, entry ? entry->text(0) : QString(),
                               parentEntry ? parentEntry->text(0) : QString());
}

void ProfileAnalisisWidget::discardTrace(int id)
{
    m_session.dropUnclaimedRepeats(id);
    // The deletion rule and its questions do not apply.
    m_discarding = true;
    traceList()->removeTrace(m_store.trace(id));
    if (m_store.contains(id)) // it had no entry
        m_session.remove(id, false);
    m_discarding = false;
    if (m_store.traces().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::deleteTrace(int id)
{
    AbstractTrace* trace = m_store.trace(id);
    if (!m_discarding && m_session.keeps(id)) {
        // The list asks mayRemove before it lets a trace go; a direct call for a trace that
        // is shown or read leaves the trace, and it is listed again.
        if (traceList()->listAgain(trace))
            m_graphs.show(id, true);
        resetView();
        return;
    }
    m_follower.forget(id);
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    AbstractTrace* parent = profile ? profile->parentTrace : nullptr;
    if (!m_session.remove(id, parent && traceList()->isListed(parent->id)))
        return;
    resetView();
    for (TraceGraphsHolder* h : m_graphs.holders())
        h->refresh();
    if (!isReading())
        updateParamPlots();
    if (m_store.traces().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::onRemoveOldestTrace()
{
    // The oldest trace that may go with its repeats: traces shown on a tab or still being read
    // are skipped without a word (the cycle runs unattended).
    const int id = m_store.oldestRemovable();
    if (id < 0)
        return;
    if (traceList()->findEntry(id)) {
        traceList()->removeTrace(m_store.trace(id));
    } else {
        // Built but never listed (its source did not start): nothing else would remove it.
        deleteTrace(id);
    }
    logInfo(QStringLiteral("Remove trace from tracelist ") + QString::number(id + 1));
}

void ProfileAnalisisWidget::addJoinedTrace(const QVector<QVector<double>>& data)
{
    AbstractTrace* trace = m_session.addJoinedTrace(data);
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
    moveCutToSelectedTrace(graphHolders, m_store.selectedId());
    QSet<int> cut;
    QList<int> uncut;
    const QList<TraceGraphsHolder*> holders = graphHolders.values();
    for (TraceGraphsHolder* h : holders) {
        const QCPDataRange rows = h && h->isVisible() ? h->selectedRows() : QCPDataRange();
        if (rows.isEmpty() || cut.contains(h->traceId))
            continue;
        const QSet<int> before = cut;
        const QList<int> left = m_session.cutShown(h->traceId, rows.begin(), rows.end(), cut);
        uncut += left;
        h->dropSelection();
        for (int id : qAsConst(cut))
            if (!before.contains(id) && !left.contains(id))
                if (TraceGraphsHolder* shown = m_graphs.holder(id))
                    shown->refresh();
    }
    QStringList names;
    for (int id : qAsConst(uncut)) {
        const QTreeWidgetItem* entry = traceList()->findEntry(id);
        names << (entry ? entry->text(0) : QString::number(id + 1));
    }
    if (!names.isEmpty())
        showWarning(QStringLiteral("Обрезка трассы"),
                    QStringLiteral("Не обрезаны (на выбранном участке у них нет точек): %1.\n"
                                   "Их значения параметров не сравнимы с обрезанной трассой.")
                        .arg(names.join(QStringLiteral(", "))));
    traceList()->showParamsAgain();
    plotMain->rescaleAxes(true);
    plotMain->deselectAll();
    plotMain->replot(QCustomPlot::rpRefreshHint);
}
