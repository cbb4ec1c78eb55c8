#pragma once

#include <QString>

class QWidget;

// The contour tab's own questions and notices, as texts (tested as such) and as the message
// boxes that show them.

// Before a tab holding `count` measurements or drawings (kept nowhere else) closes: names the
// tab when it has a name ("Измерения вкладки «ИЗМЕРЕНИЯ #4» (2) нигде не сохранены …").
QString discardQuestionText(const QString& tabName, int count);
bool askDiscardWithBox(QWidget* parent, const QString& tabName, int count);

// What "Сохранить трассы" does on a contour tab: its traces are kept in their files (the profile
// tab saves them), its measurements go into the protocol; nothing is written here.
QString contourSaveNoticeTitle();
QString contourSaveNoticeText();
void showNoticeBox(QWidget* parent, const QString& title, const QString& text);
