#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QPushButton;

// Asks for the reference Ra of the roughness standard before a sensor calibration of the
// profile instrument. The spin box starts at the stored value; accepting returns the new one.
class ReferenceRaDialog : public QDialog
{
    Q_OBJECT
public:
    ReferenceRaDialog(double value, QWidget* parent);

    double value() const;

    QDoubleSpinBox* valueSpinBox;
    QPushButton* acceptButton;
    QPushButton* cancelButton;
};
