/*
 * Finds the traces whose work would be lost on closing and asks the operator about them.
 * `windowOnlyTraces` filters the store through the gate, `windowOnlyText` turns the result into a
 * sentence of trace-list names, and `confirmClosing` asks once only when that sentence is not
 * empty.
 */
#include "closingcheck.h"

#include "abstracttrace.h"
#include "tracefilegate.h"
#include "tracelistrules.h"
#include "tracestore.h"

#include <QStringList>

QList<int> windowOnlyTraces(const TraceStore& store, const TraceFileGate& gate)
{
    QList<int> ids;
    for (auto it = store.traces().cbegin(); it != store.traces().cend(); ++it) {
        const int id = it.key();
        // A repeat's work is its main trace's file.
        if (store.isRepeatOfStored(id) || store.isBeingRead(id) || it.value()->isGrowing())
            continue;
        if (gate.onlyInWindow(id))
            ids.append(id);
    }
    return ids;
}

QString windowOnlyText(const TraceStore& store, const TraceFileGate& gate)
{
    const QList<int> ids = windowOnlyTraces(store, gate);
    // No traces gives an empty text, which `confirmClosing` takes to mean nothing would be lost.
    if (ids.isEmpty())
        return {};
    QStringList names;
    for (int id : ids)
        names << QStringLiteral("«%1»").arg(listedTraceName(store, id));
    // One trace gets the singular sentence, and several get the plural one with the names joined
    // by ", ".
    if (names.size() == 1)
        return QStringLiteral("Трасса %1 есть только в окне программы: её файл не содержит того, что с ней "
                              "сделано (обрезка, отсечка, доп. трасса), или файла нет.")
            .arg(names.first());
    return QStringLiteral("Трассы %1 есть только в окне программы: их файлы не содержат того, что с ними "
                          "сделано (обрезка, отсечка, доп. трасса), или файла нет.")
        .arg(names.join(QStringLiteral(", ")));
}

bool confirmClosing(const TraceStore& store, const TraceFileGate& gate)
{
    const QString traces = windowOnlyText(store, gate);
    if (traces.isEmpty())
        return true;
    const TraceFileGate::Prompts& prompts = gate.prompts();
    // Without an ask prompt the window closes without a question.
    if (!prompts.ask)
        return true;
    const QString text = traces + QStringLiteral("\nПосле закрытия это пропадёт. Закрыть программу?");
    // The operator's answer alone decides. Nothing is changed either way.
    return prompts.ask(QStringLiteral("Закрытие программы"), text, QStringLiteral("Закрыть"),
                       QStringLiteral("Не закрывать"));
}
