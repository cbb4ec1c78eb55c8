#pragma once

class QString;
class QWidget;

// The contour window's questions as the operator sees them (the window's replaceable
// question functions start as these): each returns false when the operator cancelled.

// "Введите число выделений": 2 … 100, starting at 2.
bool askSelectionCountWithDialog(QWidget* parent, int* count);
// "Введите радиус вписанной окружности" in the unit of `unitSuffix`, from the setting's last
// radius, with a decimal comma.
bool askInscribedRadiusWithDialog(QWidget* parent, const QString& unitSuffix, double* radius);
// "Закрыть измерения": true lets the `count` measurements of the tab go.
bool askDiscardMeasurementsWithBox(QWidget* parent, int count);
