#include "contourquestions.h"

#include "dottocommafilter.h"
#include "inputdialogwidth.h"
#include "settings.h"

#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QMessageBox>

bool askSelectionCountWithDialog(QWidget* parent, int* count)
{
    QInputDialog dialog(parent);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(QStringLiteral("Введите число выделений"));
    dialog.setLabelText(QStringLiteral("Ввод значений"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(2, 100);
    dialog.setIntStep(1);
    dialog.setIntValue(2);
    widenInputDialogForTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *count = dialog.intValue();
    return true;
}

bool askInscribedRadiusWithDialog(QWidget* parent, const QString& unitSuffix, double* radius)
{
    QInputDialog dialog(parent);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(QStringLiteral("Введите радиус вписанной окружности"));
    dialog.setLabelText(QStringLiteral("Радиус в") + unitSuffix);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(3);
    dialog.setDoubleRange(0.001, 1e12);
    dialog.setDoubleStep(0.001);
    dialog.setDoubleValue(Settings::instance().inscribed_circle_radius_measurement);
    for (QDoubleSpinBox* box : dialog.findChildren<QDoubleSpinBox*>())
        box->installEventFilter(new DotToCommaFilter(box));
    widenInputDialogForTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *radius = dialog.doubleValue();
    return true;
}

bool askDiscardMeasurementsWithBox(QWidget* parent, int count)
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        parent, QStringLiteral("Закрыть измерения"),
        QStringLiteral("Измерения этой вкладки (%1) нигде не сохранены и будут потеряны. Закрыть?")
            .arg(count),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}
