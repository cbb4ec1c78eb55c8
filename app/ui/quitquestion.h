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
QString quitQuestionText(const QList<QPair<QString, int>>& tabs, const QString& traces = QString());
QString quitQuestionTitle();
