#include "tracesaving.h"

#include "abstracttrace.h"
#include "constants.h"
#include "processingchain.h"
#include "settings.h"
#include "tracefilegate.h"
#include "tracelistrules.h"
#include "tracestore.h"

#include <QDateTime>

void TraceSaving::save(int id, const QString& path)
{
    if (m_parts.store.trace(id) && !path.isEmpty())
        m_parts.gate.write(id, TraceFileGate::Road::Save, path);
}

void TraceSaving::saveAll()
{
    const TraceFileGate::Prompts& prompts = m_parts.gate.prompts();
    if (m_parts.store.traces().isEmpty()) {
        if (prompts.warning)
            prompts.warning(
                QStringLiteral("Ошибка сохранения трассы"),
                QStringLiteral("Нет трассы для сохранения, для начала откройте или измерьте трассу"));
        return;
    }
    // By id: each dialog waits for the operator, and a trace may go meanwhile.
    const QList<int> ids = m_parts.store.traces().keys();
    for (int id : ids) {
        AbstractTrace* trace = m_parts.store.trace(id);
        if (!trace || trace->getType() == AT_ADDITIONAL_TRACE)
            continue;
        // A failed write before is told before the next file dialog opens, not over it.
        if (m_parts.gate.pendingWrites() > 0) {
            m_parts.gate.waitForWrites();
            trace = m_parts.store.trace(id);
            if (!trace)
                continue;
        }
        if (!m_parts.windowPrompts.savePath)
            return;
        const QString suggested = traceSavePath(suggestedTraceFileName(
            Settings::instance().default_trace_file_name, QDateTime::currentDateTime()));
        const QString path = traceSavePath(m_parts.windowPrompts.savePath(
            traceSaveCaption(trace->getFilePath()), suggested, traceSaveFilter()));
        // The gate asks before an existing file is replaced: about this path, the one written.
        save(id, path);
    }
}
