#include "profilesession.h"

#include "constants.h"
#include "contourtrace.h"
#include "processingchain.h"
#include "profiletrace.h"
#include "settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

ProfileSession::ProfileSession() = default;

ProfileSession::~ProfileSession()
{
    // Writes under way end before the traces go.
    m_gate.finishQuietly();
}

void ProfileSession::setPrompts(TraceFileGate::Prompts prompts)
{
    m_gate.setPrompts(std::move(prompts));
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
        p->medianFilterValue = controls.medianWindow;
        p->medianFilterEnabled = controls.median;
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

void ProfileSession::rewriteCopy(int id, const ReadEnd& end)
{
    auto* chosen = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    // Same points, so nothing is asked.
    if (end.copied && chosen && chosen->filter != end.cutoffBefore && m_store.trace(end.copyOwner))
        m_gate.write(end.copyOwner, end.road);
}

QVector<AbstractTrace*> ProfileSession::adoptRepeats(int id)
{
    QVector<AbstractTrace*> adopted;
    auto* profile = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    if (!profile || (profile->getType() != AT_PROFILE && profile->getType() != AT_ADDITIONAL_TRACE))
        return adopted;
    const QVector<AbstractTrace*> repeats = profile->additionalTraces;
    for (AbstractTrace* child : repeats) {
        if (!child || m_store.contains(child->id))
            continue;
        child->postProcess();
        m_store.add(child);
        adopted.append(child);
    }
    return adopted;
}

bool ProfileSession::mayRemove(int id, bool parentListed, const QString& repeatName,
                               const QString& parentName)
{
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
        // The removal was asked before. The parent's file is written without this repeat; the
        // gate asks again only when other points of the file would change.
        m_gate.write(parent->id, TraceFileGate::Road::RepeatRemoved, QString(), {id});
        if (!m_store.trace(id)) // gone while the gate asked
            return false;
    }
    m_store.remove(id);
    return true;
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

void ProfileSession::save(int id, const QString& path)
{
    if (m_store.trace(id) && !path.isEmpty())
        m_gate.write(id, TraceFileGate::Road::Save, path);
}

bool ProfileSession::isJoinedTrace(const AbstractTrace* trace)
{
    auto* c = dynamic_cast<const ContourTrace*>(trace);
    return c && c->preparedPoints;
}

void ProfileSession::rebuildChains(const QList<int>& ids, const ProcessingControls& controls)
{
    for (int id : ids) {
        AbstractTrace* trace = m_store.trace(id);
        if (!trace)
            continue;
        // A joined trace's points are final: it keeps its empty chain.
        if (!isJoinedTrace(trace)) {
            double cutoff = 0;
            if (auto* p = dynamic_cast<ProfileTrace*>(trace))
                cutoff = p->filter;
            installProcessingChain(trace, processingChain(trace->getType(), controls, cutoff));
        }
        trace->reprocess();
    }
}
