#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The one question before the program closes tabs whose work is kept nowhere else: the profile
// window's sentence naming its traces kept only in the window (`traces`, left out when empty),
// then every such tab by name with the number of its measurements and drawings, in tab order.
// {{"ИЗМЕРЕНИЯ #1", 2}, {"ИЗМЕРЕНИЯ #9", 1}} reads
// "Измерения и чертежи этих вкладок нигде не сохранены и будут потеряны:\n
//  «ИЗМЕРЕНИЯ #1» (2)\n«ИЗМЕРЕНИЯ #9» (1)\nЗакрыть программу?".
// Tabs whose last protocol holds their work as it stands (`inProtocol`) are named apart, after
// them: their protocol is kept, the measurements themselves are lost ("Протокол этой вкладки
// сохранён, но её измерения и чертежи будут потеряны:").
QString quitQuestionText(const QList<QPair<QString, int>>& tabs, const QString& traces = QString(),
                         const QList<QPair<QString, int>>& inProtocol = {});
QString quitQuestionTitle();
