#include "tracechains.h"

#include "chainrerun.h"
#include "constants.h"
#include "contourtrace.h"
#include "cutoff.h"
#include "paramjobs.h"
#include "processingchain.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracelistrules.h"
#include "tracestore.h"

#include <QDateTime>
#include <QDir>

void TraceChains::takeMedian(AbstractTrace* trace, bool enabled, int window)
{
    if (auto* profile = dynamic_cast<ProfileTrace*>(trace)) {
        profile->medianFilterEnabled = enabled;
        profile->medianFilterValue = window;
    }
}

void TraceChains::setMedian(bool enabled, int window)
{
    for (AbstractTrace* trace : m_parts.store.traces())
        if (isProfileTraceType(trace->getType()) && !m_parts.store.isBeingRead(trace->id))
            takeMedian(trace, enabled, window);
}

bool TraceChains::computeParamsAway(int id)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id));
    if (!trace || m_parts.store.readingId() == id || trace->isGrowing() || trace->paramsCurrent() ||
        trace->rawCopy().value(0).size() < ParamJobs::kAwayFrom)
        return false;
    m_parts.paramJobs.start(id);
    return true;
}

AbstractTrace* TraceChains::buildTrace(int type, const ProcessingControls& controls, double speed)
{
    const Settings& s = Settings::instance();
    const double cutoff = cutoffForIndex(s.spinbox_filter_length_index);
    AbstractTrace* trace = nullptr;
    if (type == AT_PROFILE || type == AT_ADDITIONAL_TRACE) {
        auto* p = new ProfileTrace();
        p->speed = speed;
        p->filter = cutoff;
        takeMedian(p, controls.median, controls.medianWindow);
        trace = p;
    } else {
        auto* c = new ContourTrace();
        c->copyCalibrationFromSettings();
        trace = c;
    }
    m_parts.store.add(trace);
    m_lastBuilt = trace->id;
    trace->setType(type);
    trace->creationDate = QDateTime::currentDateTime();
    // The automatic copy's folder is made when a copy is written (endRead).
    trace->setFilePath(
        automaticTraceFilePath(QDir::currentPath(), s.default_trace_file_name, QDateTime::currentDateTime()));
    trace->controllerName = s.current_controller_name.toStdString();
    installProcessingChain(trace, processingChain(type, controls, cutoff));
    return trace;
}

void TraceChains::startParamsAtReadEnd(int id)
{
    if (Settings::instance().enabled_params_count > 0)
        computeParamsAway(id);
}

AbstractTrace* TraceChains::addJoinedTrace(const QVector<QVector<double>>& columns)
{
    if (columns.size() < 2 || columns.at(0).size() != columns.at(1).size() || columns.at(0).isEmpty())
        return nullptr;
    const QVector<double>& xs = columns.at(0);
    const QVector<double>& ys = columns.at(1);
    AbstractTrace* trace = buildTrace(AT_CONTOUR, ProcessingControls(), 0.0);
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
    return trace;
}

bool TraceChains::isJoinedTrace(const AbstractTrace* trace)
{
    auto* c = dynamic_cast<const ContourTrace*>(trace);
    return c && c->preparedPoints;
}

QList<int> TraceChains::rebuildChains(const QList<int>& ids, const ProcessingControls& controls)
{
    QList<int> now;
    for (int id : ids) {
        AbstractTrace* trace = m_parts.store.trace(id);
        // A joined trace's points are final: it keeps its empty chain and its points. A trace
        // being read gets the chain of the controls then in force when its read ends, at the
        // cut-off its file names (applyControls).
        if (!trace || isJoinedTrace(trace) || m_parts.store.isBeingRead(id))
            continue;
        const QVector<ProcessingStep> chain = chainOf(trace, controls);
        if (trace->singlePointProcessors.isEmpty()) {
            // Its point-processed set is its raw points: the chain runs over them on a worker.
            m_parts.chainRerun.start(id, chain);
        } else {
            // Per-point steps follow the calibration in force: the points are processed anew.
            installProcessingChain(trace, chain);
            trace->reprocess();
            now.append(id);
        }
    }
    return now;
}

QVector<ProcessingStep> TraceChains::chainOf(AbstractTrace* trace, const ProcessingControls& controls)
{
    auto* p = dynamic_cast<ProfileTrace*>(trace);
    return processingChain(trace->getType(), controls, p ? p->filter : 0.0);
}

bool TraceChains::applyControls(int id, const ProcessingControls& controls)
{
    AbstractTrace* trace = m_parts.store.trace(id);
    if (!trace || isJoinedTrace(trace) || m_parts.store.isBeingRead(id))
        return false;
    // The median the report states: the controls' now, also after a toggle made while it was read.
    takeMedian(trace, controls.median, controls.medianWindow);
    const QVector<ProcessingStep> chain = chainOf(trace, controls);
    if (installedChain(trace) == chain)
        return false;
    if (trace->singlePointProcessors.isEmpty()) {
        m_parts.chainRerun.start(id, chain);
        return false;
    }
    installProcessingChain(trace, chain);
    trace->reprocess();
    return true;
}

void TraceChains::rerunCutoff(int id, const ProcessingControls& controls)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id));
    if (controls.profileMode != 0 && trace && !isJoinedTrace(trace))
        m_parts.chainRerun.start(id, processingChain(trace->getType(), controls, trace->filter));
}
