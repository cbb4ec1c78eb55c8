/*
 * Builds the quit confirmation as one newline-joined text. It starts with the traces sentence when
 * given, then a heading and one «name» (count) line for each unsaved tab, then the same for tabs
 * kept only in a protocol, and ends with the closing question. quitQuestionTitle gives the
 * matching window title.
 */
#include "quitquestion.h"

#include <QStringList>

QString quitQuestionText(const QList<QPair<QString, int>>& tabs, const QString& traces,
                         const QList<QPair<QString, int>>& inProtocol)
{
    QStringList lines;
    if (!traces.isEmpty())
        lines << traces;
    // Each heading appears only when its list has entries and uses the singular wording for
    // exactly one tab. With both lists empty and no traces sentence, the text is just the closing
    // question.
    if (!tabs.isEmpty())
        lines << (tabs.size() == 1
                      ? QStringLiteral(
                            "Измерения и чертежи этой вкладки нигде не сохранены и будут потеряны:")
                      : QStringLiteral(
                            "Измерения и чертежи этих вкладок нигде не сохранены и будут потеряны:"));
    for (const auto& tab : tabs)
        lines << QStringLiteral("«%1» (%2)").arg(tab.first).arg(tab.second);
    if (!inProtocol.isEmpty())
        lines << (inProtocol.size() == 1
                      ? QStringLiteral(
                            "Протокол этой вкладки сохранён, но её измерения и чертежи будут потеряны:")
                      : QStringLiteral(
                            "Протоколы этих вкладок сохранены, но их измерения и чертежи будут потеряны:"));
    for (const auto& tab : inProtocol)
        lines << QStringLiteral("«%1» (%2)").arg(tab.first).arg(tab.second);
    lines << QStringLiteral("Закрыть программу?");
    return lines.join(QLatin1Char('\n'));
}

QString quitQuestionTitle()
{
    return QStringLiteral("Выход из программы");
}
