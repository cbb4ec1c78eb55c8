/*
 * Dialogs and texts for the contour window's questions and notices. Each function opens a modal
 * dialog and reports the result, returning false when the operator cancels. These functions are
 * what the window's replaceable question and notice hooks call by default.
 */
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
    // The selection count is limited to 2 through 100, and the dialog opens at the lowest value.
    dialog.setIntRange(2, 100);
    dialog.setIntStep(1);
    dialog.setIntValue(2);
    widenInputDialogForTitle(&dialog);
    // When the dialog is rejected or closed, `*count` keeps its old value.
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
    // `unitSuffix` is appended directly after the label text, so any space must come from the
    // suffix itself.
    dialog.setLabelText(QStringLiteral("Радиус в") + unitSuffix);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(3);
    // With three decimals the smallest radius allowed is 0.001 of the shown unit. The dialog
    // starts at the radius stored in the settings.
    dialog.setDoubleRange(0.001, 1e12);
    dialog.setDoubleStep(0.001);
    dialog.setDoubleValue(Settings::instance().inscribed_circle_radius_measurement);
    // Every double spin box inside the dialog gets its own `DotToCommaFilter`, owned by that box.
    for (QDoubleSpinBox* box : dialog.findChildren<QDoubleSpinBox*>())
        box->installEventFilter(new DotToCommaFilter(box));
    widenInputDialogForTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *radius = dialog.doubleValue();
    return true;
}

QString discardQuestionText(const QString& tabName, int count)
{
    // An empty tab name, as in the calibration dialog, uses wording without a name. For example,
    // tab "A" with count 3 produces the named wording with "(3)" in it.
    const QString whose = tabName.isEmpty() ? QStringLiteral("Измерения этой вкладки")
                                            : QStringLiteral("Измерения вкладки «%1»").arg(tabName);
    return whose + QStringLiteral(" (%1) нигде не сохранены и будут потеряны. Закрыть?").arg(count);
}

bool askDiscardMeasurementsWithBox(QWidget* parent, const QString& tabName, int count)
{
    // The default button is No, so pressing Enter keeps the tab and its measurements.
    const QMessageBox::StandardButton answer = QMessageBox::question(
        parent, QStringLiteral("Закрыть измерения"), discardQuestionText(tabName, count),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

QString contourSaveNoticeTitle()
{
    return QStringLiteral("Сохранить трассы");
}

QString contourSaveNoticeText()
{
    // The text explains that traces are saved from the profile tab. It also says this tab's
    // measurements and drawings are saved only in the protocol.
    return QStringLiteral("На этой вкладке ничего не записано.\n"
                          "Трассы вкладки хранятся в своих файлах: их сохраняет вкладка «ПРОФИЛЬ».\n"
                          "Измерения и чертежи вкладки в файлы трасс не входят: они сохраняются "
                          "в протоколе («Отчет → Сохранить», Ctrl+P).");
}

void showNoticeBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void showWarningBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

QString drawingRefusedTitle()
{
    return QStringLiteral("Чертёж не импортирован");
}
