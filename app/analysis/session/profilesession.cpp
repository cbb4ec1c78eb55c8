#include "profilesession.h"

#include "constants.h"
#include "contourtrace.h"
#include "cutoff.h"
#include "logger.h"
#include "processingchain.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracelistrules.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

ProfileSession::ProfileSession(QObject* parent) : QObject(parent) {}

ProfileSession::~ProfileSession()
{
    // Writes under way end before the traces go.
    m_gate.finishQuietly();
}

void ProfileSession::setPrompts(TraceFileGate::Prompts prompts)
{
    m_gate.setPrompts(std::move(prompts));
}

void ProfileSession::shutDown()
{
    m_gate.finishQuietly();
    m_store.clear();
}

void ProfileSession::takeMedian(AbstractTrace* trace, bool enabled, int window)
{
    if (auto* profile = dynamic_cast<ProfileTrace*>(trace)) {
        profile->medianFilterEnabled = enabled;
        profile->medianFilterValue = window;
    }
}

void ProfileSession::setMedian(bool enabled, int window)
{
    for (AbstractTrace* trace : m_store.traces())
        if (isProfileTraceType(trace->getType()) && !m_store.isBeingRead(trace->id))
            takeMedian(trace, enabled, window);
}

bool ProfileSession::computeParamsAway(int id)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!trace || m_store.readingId() == id || trace->isGrowing() || trace->paramsCurrent() ||
        trace->rawCopy().value(0).size() < ParamJobs::kAwayFrom)
        return false;
    m_paramJobs.start(id);
    return true;
}

AbstractTrace* ProfileSession::buildTrace(int type, const ProcessingControls& controls, double speed)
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
    m_store.add(trace);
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

int ProfileSession::repeatParent(int id) const
{
    const AbstractTrace* repeat = m_store.trace(id);
    if (!repeat || repeat->getType() != AT_ADDITIONAL_TRACE)
        return -1;
    // The store's ids grow with each trace built: the newest main profile trace is the one the
    // operator measured or read last.
    const QList<int> ids = m_store.traces().keys();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        AbstractTrace* t = m_store.trace(*it);
        if (*it != id && t->getType() == AT_PROFILE && dynamic_cast<ProfileTrace*>(t))
            return *it;
    }
    return -1;
}

int ProfileSession::parentOf(int id) const
{
    auto* repeat = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    return repeat && repeat->parentTrace ? repeat->parentTrace->id : -1;
}

int ProfileSession::linkRepeat(int id)
{
    const int parentId = repeatParent(id);
    if (!dynamic_cast<ProfileTrace*>(m_store.trace(parentId)))
        return -1;
    joinGroup(parentId, m_store.trace(id));
    return parentId;
}

void ProfileSession::joinGroup(int parentId, AbstractTrace* repeat)
{
    if (auto* parent = dynamic_cast<ProfileTrace*>(m_store.trace(parentId)))
        parent->addAdditionalTrace(repeat);
}

void ProfileSession::leaveGroup(int parentId, int repeatId)
{
    if (auto* parent = dynamic_cast<ProfileTrace*>(m_store.trace(parentId)))
        parent->removeAdditionalTrace(repeatId);
}

ProfileSession::ReadEnd ProfileSession::endRead(int id, bool live, const FileFacts& facts)
{
    ReadEnd end;
    // Its points are final from here on: the gate and its parent's values take them in.
    if (m_store.readingId() == id)
        m_store.setReading(-1);
    auto* trace = m_store.trace(id);
    if (!trace)
        return end;
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    end.cutoffBefore = profile ? profile->filter : 0.0;
    if (!live) {
        // The points (and repeats) as read are the file's, and the file's bytes what its reader saw.
        m_gate.remember(id, facts);
        return end;
    }
    // A trace that got no point has nothing to keep: a copy of it would be a file no reader
    // takes. It stays in the window, and the operator is told.
    if (trace->rawCopy().value(0).isEmpty()) {
        const TraceFileGate::Prompts& prompts = m_gate.prompts();
        if (prompts.warning)
            prompts.warning(QStringLiteral("Запись трассы"),
                            QStringLiteral("Трасса %1 не получила ни одной точки: её копия в файл не "
                                           "записана.")
                                .arg(id + 1));
        return end;
    }
    // The automatic copy: a recorded repeat joins its parent's file, any other live trace gets
    // its own. Which file was written and what it holds is the gate's to know.
    QDir().mkpath(automaticTraceFolder(QDir::currentPath()));
    if (trace->getType() == AT_ADDITIONAL_TRACE) {
        if (profile && profile->parentTrace &&
            m_store.trace(profile->parentTrace->id) == profile->parentTrace) {
            end.copyOwner = profile->parentTrace->id;
            end.road = TraceFileGate::Road::RepeatRecorded;
        }
    } else {
        end.copyOwner = id;
    }
    if (end.copyOwner >= 0)
        end.copied = m_gate.write(end.copyOwner, end.road) == TraceFileGate::Result::Queued;
    return end;
}

ProfileSession::ReadOutcome ProfileSession::finishRead(const AbstractTrace* trace, bool live,
                                                       const FileFacts& facts)
{
    ReadOutcome out;
    out.id = trace ? m_store.traces().key(const_cast<AbstractTrace*>(trace), -1) : -1;
    if (out.id < 0 || m_failedReads.remove(out.id)) {
        out.failed = out.id >= 0;
        m_store.setReading(-1);
        return out;
    }
    out.end = endRead(out.id, live, facts);
    // A question may have waited for the operator.
    if (m_store.contains(out.id))
        emit readEnded(out.id);
    return out;
}

bool ProfileSession::chooseCutoff(int id, const ReadEnd& end)
{
    auto* profile = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!profile || profile->getType() <= AT_CONTOUR_PROFILE)
        return false;
    const int index = Settings::instance().spinbox_filter_length_index;
    if (index < 0 || index >= cutoffLengths.size()) {
        logger.log(LogLevel::WARNING, "Cut-off index out of range in settings: " + std::to_string(index));
        return false;
    }
    const double before = profile->filter;
    // Every question waits for the operator: the trace is looked up again after each.
    auto trace = [this, id] { return dynamic_cast<ProfileTrace*>(m_store.trace(id)); };
    CutoffChoice::Hooks hooks;
    hooks.ra = [trace](int cutoff) {
        ProfileTrace* p = trace();
        return p ? CutoffChoice::raOf(p->paramValue(QStringLiteral("Ra"), cutoff)) : 0.0;
    };
    hooks.standard = [](double ra) { return Algos::standardCutoff(ra); };
    hooks.approve = [this, trace](int cutoff) {
        const Settings& settings = Settings::instance();
        if (!settings.is_ask_before_change_filter)
            return settings.is_accept_filter;
        if (!m_windowPrompts.cutoffChange)
            return false;
        const CutoffChoice::Answer answer = m_windowPrompts.cutoffChange(cutoff);
        if (!trace()) // the trace went away while the question was open
            return false;
        if (answer.always) {
            const bool change = answer.change;
            Settings::instance().changeAndSave([change](Settings& s) {
                s.is_ask_before_change_filter = false;
                s.is_accept_filter = change;
            });
        }
        return answer.change;
    };
    hooks.apply = [this, id](int k, int) {
        if (m_windowPrompts.panelCutoff)
            m_windowPrompts.panelCutoff(k);
        // The trace's parameter values follow its cut-off; its file is written below.
        m_gate.setCutoff(id, cutoffLengths.at(k), false);
    };
    // Which cut-offs a trace allows is a matter of the stretch it was measured over, whatever
    // profile is shown.
    CutoffChoice::run(int(cutoffLengths.at(index)), traceLengthOf(profile->rawCopy()), cutoffLengths, hooks);
    rewriteCopy(id, end);
    ProfileTrace* after = trace();
    return after && after->filter != before;
}

void ProfileSession::dropUnclaimedRepeats(int id)
{
    QVector<AbstractTrace*> unclaimed;
    if (auto* p = dynamic_cast<ProfileTrace*>(m_store.trace(id)))
        for (AbstractTrace* r : p->additionalTraces)
            if (r && !m_store.contains(r->id))
                unclaimed.append(r);
    // Each unlinks itself from the trace.
    qDeleteAll(unclaimed);
}

void ProfileSession::discard(int id, const std::function<void()>& unlist)
{
    dropUnclaimedRepeats(id);
    m_discarding = true;
    if (unlist)
        unlist();
    if (m_store.contains(id)) // it had no entry
        remove(id, false);
    m_discarding = false;
}

void ProfileSession::rewriteCopy(int id, const ReadEnd& end)
{
    auto* chosen = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    // Same points, so nothing is asked.
    if (end.copied && chosen && chosen->filter != end.cutoffBefore && m_store.trace(end.copyOwner))
        m_gate.write(end.copyOwner, end.road);
}

QVector<AbstractTrace*> ProfileSession::adoptRepeats(int id, const ProcessingControls& controls)
{
    QVector<AbstractTrace*> adopted;
    auto* profile = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!profile || (profile->getType() != AT_PROFILE && profile->getType() != AT_ADDITIONAL_TRACE))
        return adopted;
    const QVector<AbstractTrace*> repeats = profile->additionalTraces;
    for (AbstractTrace* child : repeats) {
        if (!child || m_store.contains(child->id))
            continue;
        // Its chain ran on the reader's task with the controls of the moment; the median of
        // the controls in force, which may have changed while the file was read, as for every
        // listed trace (applyControls then runs a chain that changed on a worker).
        takeMedian(child, controls.median, controls.medianWindow);
        m_store.add(child);
        adopted.append(child);
    }
    return adopted;
}

void ProfileSession::startParamsAtReadEnd(int id)
{
    if (Settings::instance().enabled_params_count > 0)
        computeParamsAway(id);
}

QVector<AbstractTrace*> ProfileSession::handOver(const QList<int>& visibleIds, int shownCount)
{
    QVector<AbstractTrace*> chosen;
    QVector<int> types;
    for (AbstractTrace* t : m_store.lookup(visibleIds)) {
        chosen.append(t);
        types.append(t->getType());
    }
    const TraceFileGate::Prompts& prompts = m_gate.prompts();
    const QString title = QStringLiteral("Ошибка");
    switch (checkHandOver(shownCount, types)) {
    case HandOver::NoTrace:
        if (prompts.warning)
            prompts.warning(title, QStringLiteral("Нет трассы для измерения."));
        return {};
    case HandOver::NoneVisible:
        if (prompts.warning)
            prompts.warning(title,
                            QStringLiteral("Нет видимых трасс, сделайте хотя бы одну трассу видимой для "
                                           "дальнейших измерений"));
        return {};
    case HandOver::MixedTypes:
        if (m_windowPrompts.critical)
            m_windowPrompts.critical(title, QStringLiteral("Нельзя проводить измерения разных типов трасс"));
        return {};
    case HandOver::Ok:
        break;
    }
    return chosen;
}

bool ProfileSession::keeps(int id) const
{
    AbstractTrace* trace = m_store.trace(id);
    return !m_discarding && trace && (m_store.isBeingRead(id) || TraceStore::isHeld(trace));
}

bool ProfileSession::mayRemove(int id, bool parentListed, const QString& repeatName,
                               const QString& parentName)
{
    if (m_discarding)
        return true;
    const TraceFileGate::Prompts& prompts = m_gate.prompts();
    switch (m_store.removal(id)) {
    case TraceStore::Removal::Held:
        if (prompts.warning)
            prompts.warning(QStringLiteral("Ошибка"),
                            QStringLiteral("Трасса открыта на вкладке измерений. "
                                           "Закройте эту вкладку, чтобы удалить трассу."));
        return false;
    case TraceStore::Removal::BeingRead:
        // The list offers no menu for the trace being read; a group with a repeat being
        // recorded stays as it is.
        return false;
    case TraceStore::Removal::Allowed:
    case TraceStore::Removal::Unknown:
        break;
    }
    // A repeat lives in its parent's file: removing it rewrites that file, which is asked once.
    auto* repeat = m_store.isRepeatOfStored(id) ? dynamic_cast<ProfileTrace*>(m_store.trace(id)) : nullptr;
    AbstractTrace* parent = repeat ? repeat->parentTrace : nullptr;
    if (!parent || !parentListed || !QFileInfo::exists(parent->getFilePath()))
        return true;
    // Whether the file's other points may change too is asked by the file gate.
    QString text = QStringLiteral("«%1» трассы «%2» будет удалена и из файла «%3».")
                       .arg(repeatName, parentName, QDir::toNativeSeparators(parent->getFilePath()));
    text += QStringLiteral("\nУдалить трассу?");
    if (!prompts.ask || !prompts.ask(QStringLiteral("Удаление трассы"), text, QStringLiteral("Удалить"),
                                     QStringLiteral("Отмена")))
        return false;
    // The question waited for the operator: the rule is applied again.
    return m_store.removal(id) == TraceStore::Removal::Allowed;
}

bool ProfileSession::remove(int id, bool parentListed)
{
    AbstractTrace* trace = m_store.trace(id);
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    AbstractTrace* parent = profile ? profile->parentTrace : nullptr;
    if (trace && trace->getType() == AT_ADDITIONAL_TRACE && parent && parentListed &&
        m_store.trace(parent->id) == parent) {
        // The removal was asked before. The repeat leaves its parent's group, and the parent's
        // file is written without it; the gate asks again only when other points of the file
        // would change.
        if (auto* group = dynamic_cast<ProfileTrace*>(parent))
            group->removeAdditionalTrace(id);
        m_gate.write(parent->id, TraceFileGate::Road::RepeatRemoved, QString(), {id});
        if (!m_store.trace(id)) // gone while the gate asked
            return false;
    }
    // A main trace goes with its repeats; its file is left as it is.
    if (profile && trace->getType() != AT_ADDITIONAL_TRACE) {
        QList<int> repeats;
        for (AbstractTrace* r : qAsConst(profile->additionalTraces))
            if (r && m_store.trace(r->id) == r)
                repeats.append(r->id);
        for (int r : qAsConst(repeats))
            m_store.remove(r);
    }
    m_store.remove(id);
    return true;
}

QList<int> ProfileSession::cutShown(int id, int from, int to, QSet<int>& cut)
{
    AbstractTrace* trace = m_store.trace(id);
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

QList<int> ProfileSession::cutGroupTo(AbstractTrace* trace, double from, double to, QSet<int>& cut)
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
        if (!m || cut.contains(m->id) || !m_store.contains(m->id) || m->isGrowing())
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

void ProfileSession::tellUncut(const QStringList& names)
{
    const TraceFileGate::Prompts& prompts = m_gate.prompts();
    if (!names.isEmpty() && prompts.warning)
        prompts.warning(QStringLiteral("Обрезка трассы"),
                        QStringLiteral("Не обрезаны (на выбранном участке у них нет точек): %1.\n"
                                       "Их значения параметров не сравнимы с обрезанной трассой.")
                            .arg(names.join(QStringLiteral(", "))));
}

void ProfileSession::save(int id, const QString& path)
{
    if (m_store.trace(id) && !path.isEmpty())
        m_gate.write(id, TraceFileGate::Road::Save, path);
}

void ProfileSession::saveAll()
{
    const TraceFileGate::Prompts& prompts = m_gate.prompts();
    if (m_store.traces().isEmpty()) {
        if (prompts.warning)
            prompts.warning(
                QStringLiteral("Ошибка сохранения трассы"),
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
        if (!m_windowPrompts.savePath)
            return;
        const QString suggested = traceSavePath(suggestedTraceFileName(
            Settings::instance().default_trace_file_name, QDateTime::currentDateTime()));
        const QString path = traceSavePath(
            m_windowPrompts.savePath(traceSaveCaption(trace->getFilePath()), suggested, traceSaveFilter()));
        // The gate asks before an existing file is replaced: about this path, the one written.
        save(id, path);
    }
}

AbstractTrace* ProfileSession::addJoinedTrace(const QVector<QVector<double>>& columns)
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

bool ProfileSession::isJoinedTrace(const AbstractTrace* trace)
{
    auto* c = dynamic_cast<const ContourTrace*>(trace);
    return c && c->preparedPoints;
}

QList<int> ProfileSession::rebuildChains(const QList<int>& ids, const ProcessingControls& controls)
{
    QList<int> now;
    for (int id : ids) {
        AbstractTrace* trace = m_store.trace(id);
        // A joined trace's points are final: it keeps its empty chain and its points. A trace
        // being read gets the chain of the controls then in force when its read ends, at the
        // cut-off its file names (applyControls).
        if (!trace || isJoinedTrace(trace) || m_store.isBeingRead(id))
            continue;
        const QVector<ProcessingStep> chain = chainOf(trace, controls);
        if (trace->singlePointProcessors.isEmpty()) {
            // Its point-processed set is its raw points: the chain runs over them on a worker.
            m_chainRerun.start(id, chain);
        } else {
            // Per-point steps follow the calibration in force: the points are processed anew.
            installProcessingChain(trace, chain);
            trace->reprocess();
            now.append(id);
        }
    }
    return now;
}

QVector<ProcessingStep> ProfileSession::chainOf(AbstractTrace* trace, const ProcessingControls& controls)
{
    auto* p = dynamic_cast<ProfileTrace*>(trace);
    return processingChain(trace->getType(), controls, p ? p->filter : 0.0);
}

bool ProfileSession::applyControls(int id, const ProcessingControls& controls)
{
    AbstractTrace* trace = m_store.trace(id);
    if (!trace || isJoinedTrace(trace) || m_store.isBeingRead(id))
        return false;
    // The median the report states: the controls' now, also after a toggle made while it was read.
    takeMedian(trace, controls.median, controls.medianWindow);
    const QVector<ProcessingStep> chain = chainOf(trace, controls);
    if (installedChain(trace) == chain)
        return false;
    if (trace->singlePointProcessors.isEmpty()) {
        m_chainRerun.start(id, chain);
        return false;
    }
    installProcessingChain(trace, chain);
    trace->reprocess();
    return true;
}

void ProfileSession::rerunCutoff(int id, const ProcessingControls& controls)
{
    auto* trace = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (controls.profileMode != 0 && trace && !isJoinedTrace(trace))
        m_chainRerun.start(id, processingChain(trace->getType(), controls, trace->filter));
}
