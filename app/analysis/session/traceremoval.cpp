#include "traceremoval.h"

#include "constants.h"
#include "profiletrace.h"
#include "repeatgroups.h"
#include "tracefilegate.h"
#include "tracestore.h"

#include <QDir>
#include <QFileInfo>

void TraceRemoval::discard(int id, const std::function<void()>& unlist)
{
    m_groups.dropUnclaimedRepeats(id);
    m_discarding = true;
    if (unlist)
        unlist();
    if (m_parts.store.contains(id)) // it had no entry
        remove(id, false);
    m_discarding = false;
}

bool TraceRemoval::keeps(int id) const
{
    AbstractTrace* trace = m_parts.store.trace(id);
    return !m_discarding && trace && (m_parts.store.isBeingRead(id) || TraceStore::isHeld(trace));
}

bool TraceRemoval::mayRemove(int id, bool parentListed, const QString& repeatName, const QString& parentName)
{
    if (m_discarding)
        return true;
    const TraceFileGate::Prompts& prompts = m_parts.gate.prompts();
    switch (m_parts.store.removal(id)) {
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
    auto* repeat =
        m_parts.store.isRepeatOfStored(id) ? dynamic_cast<ProfileTrace*>(m_parts.store.trace(id)) : nullptr;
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
    return m_parts.store.removal(id) == TraceStore::Removal::Allowed;
}

bool TraceRemoval::remove(int id, bool parentListed)
{
    AbstractTrace* trace = m_parts.store.trace(id);
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    AbstractTrace* parent = profile ? profile->parentTrace : nullptr;
    if (trace && trace->getType() == AT_ADDITIONAL_TRACE && parent && parentListed &&
        m_parts.store.trace(parent->id) == parent) {
        // The removal was asked before. The repeat leaves its parent's group, and the parent's
        // file is written without it; the gate asks again only when other points of the file
        // would change.
        if (auto* group = dynamic_cast<ProfileTrace*>(parent))
            group->removeAdditionalTrace(id);
        m_parts.gate.write(parent->id, TraceFileGate::Road::RepeatRemoved, QString(), {id});
        if (!m_parts.store.trace(id)) // gone while the gate asked
            return false;
    }
    // A main trace goes with its repeats; its file is left as it is.
    if (profile && trace->getType() != AT_ADDITIONAL_TRACE) {
        QList<int> repeats;
        for (AbstractTrace* r : qAsConst(profile->additionalTraces))
            if (r && m_parts.store.trace(r->id) == r)
                repeats.append(r->id);
        for (int r : qAsConst(repeats))
            m_parts.store.remove(r);
    }
    m_parts.store.remove(id);
    return true;
}
