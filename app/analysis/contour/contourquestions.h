#pragma once

#include <QString>

class QWidget;

// The contour window's questions and notices as the operator sees them (the window's
// replaceable question functions start as these), and their texts (tested as such): each
// question returns false when the operator cancelled.

// "Введите число выделений": 2 … 100, starting at 2.
bool askSelectionCountWithDialog(QWidget* parent, int* count);
// "Введите радиус вписанной окружности" in the unit of `unitSuffix`, from the setting's last
// radius, with a decimal comma.
bool askInscribedRadiusWithDialog(QWidget* parent, const QString& unitSuffix, double* radius);

// "Закрыть измерения": before a tab holding `count` measurements or drawings (kept nowhere else)
// closes; names the tab when it has a name ("Измерения вкладки «ИЗМЕРЕНИЯ #4» (2) нигде не
// сохранены …"). True lets them go.
QString discardQuestionText(const QString& tabName, int count);
bool askDiscardMeasurementsWithBox(QWidget* parent, const QString& tabName, int count);

// What "Сохранить трассы" does on a contour tab: its traces are kept in their files (the profile
// tab saves them), its measurements go into the protocol; nothing is written here.
QString contourSaveNoticeTitle();
QString contourSaveNoticeText();
void showNoticeBox(QWidget* parent, const QString& title, const QString& text);
// A warning with an OK button (a drawing file refused).
void showWarningBox(QWidget* parent, const QString& title, const QString& text);
// The title of the warning that a drawing file was not imported.
QString drawingRefusedTitle();
