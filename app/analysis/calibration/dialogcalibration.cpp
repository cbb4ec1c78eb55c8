/*
 * Hosts a ContourAnalisisWidget in calibration mode inside a modal dialog. setWidget links the
 * window's closeDialogCalibration signal to a plain close. The reject override handles Escape and
 * the close button: if changes are unsaved, it asks the replaceable question, then clicks the
 * form's save or discard button, and that button's handler closes the dialog.
 * openContourCalibrationDialog builds, sizes, runs and deletes the dialog.
 */
#include "dialogcalibration.h"

#include "contouranalisiswidget.h"
#include "ui_contouranalisiswidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

std::function<void(DialogCalibration*)> calibrationDialogOpened;

namespace
{

bool askWithMessageBox()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Несохранённые изменения"),
                    QStringLiteral("Данные калибровки не сохранены"),
                    QMessageBox::Save | QMessageBox::Cancel);
    box.setInformativeText(QStringLiteral("Вы хотите сохранить изменённые калибровочные данные?"));
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Не сохранять"));
    // Only Save gives true; the renamed Cancel button, Escape and closing the box all give false.
    return box.exec() == QMessageBox::Save;
}

} // namespace

DialogCalibration::SaveQuestion DialogCalibration::askSaveChanges = askWithMessageBox;

DialogCalibration::DialogCalibration(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Калибровка"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void DialogCalibration::setWidget(ContourAnalisisWidget* window)
{
    m_window = window;
    // This path calls QDialog::reject directly, so the unsaved-changes question is skipped.
    connect(window, &ContourAnalisisWidget::closeDialogCalibration, this, [this]() { QDialog::reject(); });
}

void DialogCalibration::reject()
{
    // With no window or nothing unsaved, the dialog closes at once.
    if (!m_window || m_window->isCalibrationSaved()) {
        QDialog::reject();
        return;
    }
    // An empty question counts as "Не сохранять".
    const bool save = askSaveChanges ? askSaveChanges() : false;
    // The clicked button's handler emits closeDialogCalibration. After a failed save the dialog
    // stays open, while discarding always closes it.
    Ui::ContourAnalisisWidget* form = m_window->form();
    (save ? form->savePushButton : form->discardChangesPushButton)->click();
}

void openContourCalibrationDialog(QWidget* parent, const QList<TraceRef>& traces)
{
    if (traces.isEmpty())
        return;
    auto* dialog = new DialogCalibration(parent);
    // The dialog uses the screen of the parent's window, or the primary screen if there is none.
    QScreen* screen = parent && parent->window()->windowHandle() ? parent->window()->windowHandle()->screen()
                                                                 : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // For an available area of 1920×1040, the dialog becomes 1344×728.
        dialog->resize(int(std::lround(area.width() * 0.7)), int(std::lround(area.height() * 0.7)));
    }
    auto* layout = new QVBoxLayout;
    auto* window = new ContourAnalisisWidget(dialog, true);
    window->setTraces(QVector<TraceRef>(traces.begin(), traces.end()));
    layout->addWidget(window);
    dialog->setWidget(window);
    dialog->setLayout(layout);
    if (calibrationDialogOpened)
        calibrationDialogOpened(dialog);
    dialog->exec();
    // Deleting the dialog after exec also removes the window and layout it owns.
    delete dialog;
}
