/*
 * Out-of-line methods of the profile session, each handing work to a part it owns and adding what
 * spans parts. finishRead passes on the read-ends outcome and emits readEnded only for a trace
 * that stayed. handOver turns a refused hand-over into a warning or critical prompt. paramText and
 * reportInput look the trace up by id and return an empty result when it is missing.
 */
#include "profilesession.h"

#include "abstracttrace.h"
#include "processingchain.h"
#include "profilereportdata.h"
#include "profiletrace.h"
#include "tracelistrules.h"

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

ProfileSession::ReadOutcome ProfileSession::finishRead(const AbstractTrace* trace, bool live,
                                                       const FileFacts& facts)
{
    // An id of -1 means the trace went while it was read; a failed read is to be discarded, so
    // neither gets the signal.
    const ReadOutcome out = m_reads.finishRead(trace, live, facts);
    // A question may have waited for the operator.
    if (out.id >= 0 && !out.failed && m_store.contains(out.id))
        emit readEnded(out.id);
    return out;
}

void ProfileSession::shutDown()
{
    // Same order as the destructor: writes under way end before the store deletes the traces.
    m_gate.finishQuietly();
    m_store.clear();
}

QVector<TraceRef> ProfileSession::handOver(const QList<int>& visibleIds, int shownCount)
{
    QVector<TraceRef> chosen;
    QVector<int> types;
    // The chosen traces follow the order of `visibleIds`, and `types` is built alongside so
    // checkHandOver sees every visible trace's kind.
    for (AbstractTrace* t : m_store.lookup(visibleIds)) {
        chosen.append(TraceRef(t));
        types.append(t->getType());
    }
    const TraceFileGate::Prompts& prompts = m_gate.prompts();
    const QString title = QStringLiteral("Ошибка");
    switch (checkHandOver(shownCount, types)) {
    case HandOver::NoTrace:
        if (prompts.warning)
            prompts.warning(title, QStringLiteral("Нет трассы для измерения."));
        // Every refusal returns an empty vector, even though `chosen` was already filled.
        return {};
    case HandOver::NoneVisible:
        if (prompts.warning)
            prompts.warning(title,
                            QStringLiteral("Нет видимых трасс, сделайте хотя бы одну трассу видимой для "
                                           "дальнейших измерений"));
        return {};
    case HandOver::MixedTypes:
        // Mixed kinds use the window's critical box, not the gate's warning prompt.
        if (m_windowPrompts.critical)
            m_windowPrompts.critical(title, QStringLiteral("Нельзя проводить измерения разных типов трасс"));
        return {};
    case HandOver::Ok:
        break;
    }
    return chosen;
}

QList<TraceRef> ProfileSession::shareTraces(const QList<int>& ids)
{
    QList<TraceRef> out;
    for (AbstractTrace* t : m_store.lookup(ids))
        out.append(TraceRef(t));
    return out;
}

void ProfileSession::joinGroup(int parentId, int repeatId)
{
    if (AbstractTrace* repeat = m_store.trace(repeatId))
        m_groups.joinGroup(parentId, repeat);
}

QVector<const AbstractTrace*> ProfileSession::adoptRepeats(int id, const ProcessingControls& controls)
{
    const QVector<AbstractTrace*> adopted = m_groups.adoptRepeats(id, controls);
    return QVector<const AbstractTrace*>(adopted.begin(), adopted.end());
}

QString ProfileSession::paramText(int id, const QString& name)
{
    // A contour or a missing id casts to null, which gives an empty text.
    auto* trace = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    return trace ? trace->paramText(name) : QString();
}

ProfileReportInput ProfileSession::reportInput(int id)
{
    AbstractTrace* trace = m_store.trace(id);
    return trace ? profileReportInput(trace) : ProfileReportInput();
}
