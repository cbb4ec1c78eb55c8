/*
 * Builds the default operator prompts of the trace list. Each std::function member gets a lambda
 * that runs the real Qt message box, input dialog, menu or modal dialog, or the desktop's file
 * manager opener. Callers only ever go through these members, so tests can swap any of them
 * without a window appearing.
 */
#include "tracelistprompts.h"

#include "desktopintegration.h"

#include <QAction>
#include <QDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

TraceListPrompts TraceListPrompts::standard()
{
    TraceListPrompts p;
    p.warning = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    };
    p.ask = [](QWidget* parent, const QString& title, const QString& text, const QString& yes,
               const QString& no) {
        // The box starts with no standard buttons, so only the two named ones exist. The no button
        // is the default, so Enter declines.
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
        QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
        box.setDefaultButton(noButton);
        box.exec();
        // Only a click on the yes button gives true, so the no button, Escape or closing the box
        // all count as no.
        return box.clickedButton() == yesButton;
    };
    p.askOverlap = [](QWidget* parent, double* overlapMm) {
        bool ok = false;
        // Starts at 10 mm, accepts 0.01 to 1000 with two decimals and steps by 0.01. The value is
        // written only when the operator confirmed and a target pointer was given.
        const double v = QInputDialog::getDouble(parent, QStringLiteral("Укажите нахлёст"),
                                                 QStringLiteral("Введите длину нахлёста(мм):"), 10, 0.01,
                                                 1000, 2, &ok, Qt::WindowFlags(), 0.01);
        if (ok && overlapMm)
            *overlapMm = v;
        return ok;
    };
    p.execMenu = [](QMenu* menu, const QPoint& globalPos) { return menu->exec(globalPos); };
    p.execDialog = [](QDialog* dialog) { return dialog->exec(); };
    // The leading :: calls the free function from desktopintegration.h, not this member of the
    // same name.
    p.showInFileManager = [](const QString& filePath) { return ::showInFileManager(filePath); };
    return p;
}
