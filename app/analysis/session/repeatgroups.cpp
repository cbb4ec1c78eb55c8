#include "repeatgroups.h"

#include "constants.h"
#include "processingchain.h"
#include "profiletrace.h"
#include "tracechains.h"
#include "tracefilegate.h"
#include "tracestore.h"

#include <QVector>

#include <algorithm>

int RepeatGroups::repeatParent(int id) const
{
    const AbstractTrace* repeat = m_parts.store.trace(id);
    if (!repeat || repeat->getType() != AT_ADDITIONAL_TRACE)
        return -1;
    // The store's ids grow with each trace built: the newest main profile trace is the one the
    // operator measured or read last.
    const QList<int> ids = m_parts.store.traces().keys();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        AbstractTrace* t = m_parts.store.trace(*it);
        if (*it != id && t->getType() == AT_PROFILE && dynamic_cast<ProfileTrace*>(t))
            return *it;
    }
    return -1;
}

int RepeatGroups::parentOf(int id) const
{
    auto* repeat = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id));
    return repeat && repeat->parentTrace ? repeat->parentTrace->id : -1;
}

int RepeatGroups::linkRepeat(int id)
{
    const int parentId = repeatParent(id);
    if (!dynamic_cast<ProfileTrace*>(m_parts.store.trace(parentId)))
        return -1;
    joinGroup(parentId, m_parts.store.trace(id));
    return parentId;
}

void RepeatGroups::joinGroup(int parentId, AbstractTrace* repeat)
{
    if (auto* parent = dynamic_cast<ProfileTrace*>(m_parts.store.trace(parentId)))
        parent->addAdditionalTrace(repeat);
}

void RepeatGroups::leaveGroup(int parentId, int repeatId)
{
    if (auto* parent = dynamic_cast<ProfileTrace*>(m_parts.store.trace(parentId)))
        parent->removeAdditionalTrace(repeatId);
}

void RepeatGroups::dropUnclaimedRepeats(int id)
{
    QVector<AbstractTrace*> unclaimed;
    if (auto* p = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id)))
        for (AbstractTrace* r : p->additionalTraces)
            if (r && !m_parts.store.contains(r->id))
                unclaimed.append(r);
    // Each unlinks itself from the trace.
    qDeleteAll(unclaimed);
}

QVector<AbstractTrace*> RepeatGroups::adoptRepeats(int id, const ProcessingControls& controls)
{
    QVector<AbstractTrace*> adopted;
    auto* profile = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id));
    if (!profile || (profile->getType() != AT_PROFILE && profile->getType() != AT_ADDITIONAL_TRACE))
        return adopted;
    const QVector<AbstractTrace*> repeats = profile->additionalTraces;
    for (AbstractTrace* child : repeats) {
        if (!child || m_parts.store.contains(child->id))
            continue;
        // Its chain ran on the reader's task with the controls of the moment; the median of
        // the controls in force, which may have changed while the file was read, as for every
        // listed trace (applyControls then runs a chain that changed on a worker).
        TraceChains::takeMedian(child, controls.median, controls.medianWindow);
        m_parts.store.add(child);
        adopted.append(child);
    }
    return adopted;
}

QList<int> RepeatGroups::cutShown(int id, int from, int to, QSet<int>& cut)
{
    AbstractTrace* trace = m_parts.store.trace(id);
    if (!trace || cut.contains(id) || trace->isGrowing() || from < 0 || from > to)
        return {};
    int first = from, end = to;
    {
        // The shown rows are the working set's; the trace is cropped on its raw points. When its
        // chain dropped points at the start, the rows shift by the raw index of the first one.
        TraceDataView raw = trace->getRawData();
        const TraceData& work = trace->data; // same lock as the raw view
        int offset = 0;
        if (!raw->isEmpty() && !work.isEmpty() && raw->at(0).size() != work.at(0).size() &&
            !work.at(0).isEmpty()) {
            const QVector<double>& rawX = raw->at(0);
            const auto it = std::find(rawX.constBegin(), rawX.constEnd(), work.at(0).first());
            if (it != rawX.constEnd())
                offset = int(it - rawX.constBegin());
        }
        const int rawCount = raw->isEmpty() ? 0 : raw->at(0).size();
        first += offset;
        end = qMin(end + offset, rawCount);
    }
    const quint64 before = trace->rawRevision();
    trace->crop(first, end);
    if (trace->rawRevision() == before)
        return {};
    cut.insert(id);
    const QVector<double> x = trace->rawCopy().value(0);
    return x.isEmpty() ? QList<int>() : cutGroupTo(trace, x.first(), x.last(), cut);
}

QList<int> RepeatGroups::cutGroupTo(AbstractTrace* trace, double from, double to, QSet<int>& cut)
{
    QList<int> uncut;
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    if (!profile)
        return uncut;
    auto* head = profile->getType() == AT_ADDITIONAL_TRACE ? dynamic_cast<ProfileTrace*>(profile->parentTrace)
                                                           : profile;
    if (!head)
        return uncut;
    QVector<AbstractTrace*> members{head};
    members += head->additionalTraces;
    for (AbstractTrace* m : qAsConst(members)) {
        if (!m || cut.contains(m->id) || !m_parts.store.contains(m->id) || m->isGrowing())
            continue;
        cut.insert(m->id);
        const QVector<double> x = m->rawCopy().value(0);
        int first = 0;
        while (first < x.size() && x.at(first) < from)
            ++first;
        int last = first;
        while (last < x.size() && x.at(last) <= to)
            ++last;
        if (last - first < 2) {
            uncut.append(m->id);
            continue;
        }
        m->crop(first, last);
    }
    return uncut;
}

void RepeatGroups::tellUncut(const QStringList& names)
{
    const TraceFileGate::Prompts& prompts = m_parts.gate.prompts();
    if (!names.isEmpty() && prompts.warning)
        prompts.warning(QStringLiteral("Обрезка трассы"),
                        QStringLiteral("Не обрезаны (на выбранном участке у них нет точек): %1.\n"
                                       "Их значения параметров не сравнимы с обрезанной трассой.")
                            .arg(names.join(QStringLiteral(", "))));
}
