/*
 * Builds the modal reference-Ra prompt in code: a three-decimal spin box in micrometres sits above
 * the accept and cancel buttons, which are wired to QDialog's accept and reject. value() reads the
 * spin box whatever the outcome, so callers check the exec result first.
 */
#include "referenceradialog.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReferenceRaDialog::ReferenceRaDialog(double value, QWidget* parent)
    : QDialog(parent), valueSpinBox(new QDoubleSpinBox(this)),
      acceptButton(new QPushButton(QStringLiteral("Принять"), this)),
      cancelButton(new QPushButton(QStringLiteral("Отмена"), this))
{
    setModal(true);
    setMinimumWidth(300);
    setWindowTitle(QStringLiteral("Калибровка"));
    // Removes the title bar's context-help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Fixed object names let these widgets be found with findChild.
    valueSpinBox->setObjectName(QStringLiteral("referenceRaSpinBox"));
    // The range is 0.001 to 99.999 µm, and setValue clamps a stored value outside it; for example,
    // a stored 0 shows as 0.001.
    valueSpinBox->setRange(0.001, 99.999);
    valueSpinBox->setDecimals(3);
    valueSpinBox->setSingleStep(0.001);
    valueSpinBox->setSuffix(QStringLiteral(" мкм"));
    valueSpinBox->setValue(value);
    acceptButton->setObjectName(QStringLiteral("acceptButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите эталонное Ra:"), this));
    layout->addWidget(valueSpinBox);
    auto* row = new QHBoxLayout;
    row->addWidget(acceptButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);

    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

double ReferenceRaDialog::value() const
{
    return valueSpinBox->value();
}
