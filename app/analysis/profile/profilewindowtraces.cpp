// The profile window's trace flows: reads and recordings, hand-over, deletion, joined traces,
// saving and cutting. The window's construction, wiring and boxes are in profileanalisiswidget.cpp.

#include "profileanalisiswidget.h"
#include "ui_profileanalisiswidget.h"

#include "constants.h"
#include "contourtrace.h"
#include "cutpick.h"
#include "dataprovider.h"
#include "devicecontrolwidget.h"
#include "filedataprovider.h"
#include "logger.h"
#include "plotwidget.h"
#include "profiletoolbar.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracelistrules.h"

#include <QDateTime>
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
        traceList()->addMainTrace(trace);
        // A file source sets the trace's path on its task only later: the entry is named after
        // the file being read from the start.
        if (!p->isLive() && !p->name.isEmpty())
            traceList()->setEntryName(trace->id, mainTraceEntryName(p->name));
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
    AbstractTrace* trace = p ? p->trace() : nullptr;
    if (!p)
        return;
    m_follower.stop();
    auto endRead = [this] {
        m_toolbar->unlock();
        m_store.setReading(-1);
        emit unlockButtons();
    };
    // Found by address only: a trace that went while it was read is not touched.
    if (!trace || m_store.traces().key(trace, -1) < 0) {
        // The trace is gone (deleted while read): only the window's lock ends.
        endRead();
        return;
    }
    if (m_failedReads.remove(trace->id)) {
        endRead();
        discardTrace(trace);
        if (!m_toolbar->restoreView())
            resetView();
        return;
    }
    m_toolbar->forgetView();
    const bool live = p->isLive();
    const int id = trace->id;
    const auto* file = qobject_cast<const FileDataProvider*>(p);
    const ProfileSession::ReadEnd end = m_session.endRead(id, live, file ? file->facts() : FileFacts());
    // A question may have waited for the operator.
    trace = m_store.trace(id);
    if (!trace) {
        endRead();
        return;
    }
    if (trace->getType() != AT_ADDITIONAL_TRACE)
        traceList()->setEntryName(trace->id, mainTraceEntryName(trace->getFilePath()));

    // Curves, axes, the info panel's layout and the selection all change below: the plots are
    // drawn once, at the end, instead of after each change (a million points per drawing).
    std::optional<PlotWidget::ReplotBatch> batch(std::in_place, {plotMain, plotHist, plotRMR});

    const bool rLine = ui->actionRLine->isChecked();
    const bool rFit = ui->actionRFit->isChecked();
    const bool points = ui->actionPTS->isChecked();
    for (AbstractTrace* child : m_session.adoptRepeats(id)) {
        TraceGraphsHolder* h = makeHolder(child);
        h->updateData(rLine, rFit);
        h->setScatterMode(points);
        traceList()->addAdditionalTrace(child, true);
        h->setVisible(false);
    }

    if (TraceGraphsHolder* holder = graphHolders.value(trace->id, nullptr)) {
        holder->updateData(rLine, rFit);
        holder->setScatterMode(points);
    }
    settingsChanged();
    if (live) {
        // The operator sees the trace while the automatic cut-off choice may ask about it.
        batch.reset();
        if (TraceGraphsHolder* holder = graphHolders.value(id, nullptr))
            holder->adjustCutoff(true);
        m_session.rewriteCopy(id, end);
        batch.emplace({plotMain, plotHist, plotRMR});
    }
    plotMain->rescaleAxes(true);
    resetView();
    m_toolbar->unlock();
    emit unlockButtons();
    traceList()->selectTrace(id);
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

bool ProfileAnalisisWidget::hasVisibleTrace()
{
    QVector<int> types;
    for (AbstractTrace* t : visibleTraces())
        types.append(t->getType());
    switch (checkHandOver(graphHolders.size(), types)) {
    case HandOver::NoTrace:
        showWarning(QStringLiteral("Ошибка"), QStringLiteral("Нет трассы для измерения."));
        return false;
    case HandOver::NoneVisible:
        showWarning(QStringLiteral("Ошибка"),
                    QStringLiteral(
                        "Нет видимых трасс, сделайте хотя бы одну трассу видимой для дальнейших измерений"));
        return false;
    default:
        return true;
    }
}

void ProfileAnalisisWidget::onHandOver()
{
    logInfo(QStringLiteral("actionToMeasurement was pressed"));
    if (!hasVisibleTrace())
        return;
    QVector<AbstractTrace*> chosen;
    QVector<int> types;
    for (AbstractTrace* t : visibleTraces()) {
        chosen.append(t);
        types.append(t->getType());
    }
    if (checkHandOver(graphHolders.size(), types) == HandOver::MixedTypes) {
        showCritical(QStringLiteral("Ошибка"),
                     QStringLiteral("Нельзя проводить измерения разных типов трасс"));
        return;
    }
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

void ProfileAnalisisWidget::discardTrace(AbstractTrace* trace)
{
    const int id = trace->id;
    // Repeats the reader made before it failed were never handed over: they go with the trace.
    QVector<AbstractTrace*> unclaimed;
    if (auto* p = dynamic_cast<ProfileTrace*>(trace))
        for (AbstractTrace* r : p->additionalTraces)
            if (r && !m_store.contains(r->id))
                unclaimed.append(r);
    m_discarding = true;
    traceList()->removeTrace(trace);
    m_discarding = false;
    if (m_store.contains(id)) // it had no entry
        m_store.remove(id);
    qDeleteAll(unclaimed);
    if (m_store.traces().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::relist(AbstractTrace* trace)
{
    TraceList* list = traceList();
    if (!trace || list->findEntry(trace->id))
        return;
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    ProfileTrace* parent = profile ? dynamic_cast<ProfileTrace*>(profile->parentTrace) : nullptr;
    QTreeWidgetItem* parentEntry = parent ? list->findEntry(parent->id) : nullptr;
    if (trace->getType() == AT_ADDITIONAL_TRACE && parent && parentEntry) {
        parent->addAdditionalTrace(trace);
        parentEntry->addChild(
            list->createTraceItem(trace, additionalTraceEntryName(parentEntry->childCount()), true));
        list->fitEntries();
    } else {
        // A repeat without a listed parent is listed on its own: it stays reachable.
        list->addMainTrace(trace);
    }
    if (TraceGraphsHolder* h = m_graphs.holder(trace->id))
        h->setVisible(true);
}

void ProfileAnalisisWidget::deleteTrace(int id)
{
    AbstractTrace* trace = m_store.trace(id);
    if (trace && !m_discarding && (m_store.isBeingRead(id) || isTraceHeld(trace))) {
        // The list asks mayRemove before it lets a trace go; a direct call for a trace that
        // is shown or read leaves the trace, and it is listed again.
        relist(trace);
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
    if (data.size() < 2 || data.at(0).size() != data.at(1).size() || data.at(0).isEmpty())
        return;
    const QVector<double>& xs = data.at(0);
    const QVector<double>& ys = data.at(1);
    AbstractTrace* trace = buildTrace(AT_CONTOUR);
    // Its points are the joined contour as shown: no chain and no preparation, now or later.
    trace->clearPostProcessors();
    if (auto* c = dynamic_cast<ContourTrace*>(trace))
        c->preparedPoints = true;
    {
        TraceDataView work = trace->getData();
        (*work)[0] += xs;
        (*work)[1] += ys;
        if (work->size() > 2)
            (*work)[2].fill(0.0, xs.size());
    }
    {
        TraceDataView raw = trace->getRawData();
        (*raw)[0] = xs;
        (*raw)[1] = ys;
        (*raw)[2].fill(0.0, xs.size());
        trace->pointData = *raw;
    }
    TraceGraphsHolder* holder = makeHolder(trace);
    traceList()->addMainTrace(trace);
    const double f = holder->unitFactor;
    QVector<double> keys = xs, values = ys;
    for (int i = 0; i < keys.size(); ++i) {
        keys[i] *= f;
        values[i] *= f;
    }
    if (holder->traceCurve) {
        holder->traceCurve->addData(keys, values);
        holder->traceCurve->rescaleAxes(true);
    }
    plotMain->rescaleAxes(true);
    resetView();
    holder->updateData(ui->actionRLine->isChecked(), ui->actionRFit->isChecked());
    holder->setScatterMode(ui->actionPTS->isChecked());
    plotMain->rescaleAxes(true);
    resetView();
}

void ProfileAnalisisWidget::saveData()
{
    if (graphHolders.isEmpty()) {
        showWarning(QStringLiteral("Ошибка сохранения трассы"),
                    QStringLiteral("Нет трассы для сохранения, для начала откройте или измерьте трассу"));
        return;
    }
    // By id: each dialog waits for the operator, and a trace may go meanwhile.
    const QList<int> ids = m_store.traces().keys();
    for (int id : ids) {
        AbstractTrace* trace = m_store.trace(id);
        if (!trace || trace->getType() == AT_ADDITIONAL_TRACE)
            continue;
        // A failed write before is told before the next file dialog opens, not over it.
        if (m_gate.pendingWrites() > 0) {
            m_gate.waitForWrites();
            trace = m_store.trace(id);
            if (!trace)
                continue;
        }
        const QString suggested = traceSavePath(suggestedTraceFileName(
            Settings::instance().default_trace_file_name, QDateTime::currentDateTime()));
        const QString path = traceSavePath(
            askSaveFileName(traceSaveCaption(trace->getFilePath()), suggested, traceSaveFilter()));
        // The gate asks before an existing file is replaced: about this path, the one written.
        m_session.save(id, path);
    }
}

// ---------------------------------------------------------------------------------------------
// Cutting

void ProfileAnalisisWidget::onCut()
{
    logInfo(QStringLiteral("actionCut in profileAyaliswidget"));
    // Only visible curves are cut, of overlapping ones the selected; the repeats measure the same
    // stretch: the whole group is cut over the x range of the curve cut.
    moveCutToSelectedTrace(graphHolders, m_store.selectedId());
    QSet<int> cut;
    const QList<TraceGraphsHolder*> holders = graphHolders.values();
    for (TraceGraphsHolder* h : holders) {
        AbstractTrace* trace = h ? h->trace : nullptr;
        if (!trace || !h->isVisible() || cut.contains(h->traceId))
            continue;
        const quint64 before = trace->rawRevision();
        h->cutToSelection();
        if (trace->rawRevision() == before)
            continue;
        cut.insert(h->traceId);
        const QVector<double> x = trace->rawCopy().value(0);
        if (!x.isEmpty())
            cutGroupTo(trace, x.first(), x.last(), cut);
    }
    traceList()->showParamsAgain();
    plotMain->rescaleAxes(true);
    plotMain->deselectAll();
    plotMain->replot(QCustomPlot::rpRefreshHint);
}

void ProfileAnalisisWidget::cutGroupTo(AbstractTrace* trace, double from, double to, QSet<int>& cut)
{
    const QSet<int> before = cut;
    const QList<int> left = m_session.cutGroupTo(trace, from, to, cut);
    for (int id : qAsConst(cut))
        if (!before.contains(id) && !left.contains(id))
            if (TraceGraphsHolder* h = m_graphs.holder(id))
                h->refresh();
    QStringList uncut;
    for (int id : left) {
        const QTreeWidgetItem* entry = traceList()->findEntry(id);
        uncut << (entry ? entry->text(0) : QString::number(id + 1));
    }
    if (!uncut.isEmpty())
        showWarning(QStringLiteral("Обрезка трассы"),
                    QStringLiteral("Не обрезаны (на выбранном участке у них нет точек): %1.\n"
                                   "Их значения параметров не сравнимы с обрезанной трассой.")
                        .arg(uncut.join(QStringLiteral(", "))));
}
