#include "profilesession.h"

#include "abstracttrace.h"
#include "processingchain.h"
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
    const ReadOutcome out = m_reads.finishRead(trace, live, facts);
    // A question may have waited for the operator.
    if (out.id >= 0 && !out.failed && m_store.contains(out.id))
        emit readEnded(out.id);
    return out;
}

void ProfileSession::shutDown()
{
    m_gate.finishQuietly();
    m_store.clear();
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
