/*
 * Builds the contour window's tool tables. Buttons and actions are found by the names held in the
 * measurement type table, searched among the children of `form`, while panels, view buttons and
 * panel actions are fixed lists taken from the generated form. contourToolButtons builds on the
 * button bindings, so its list changes with the type table.
 */
#include "contourtools.h"
#include "ui_contouranalisiswidget.h"

namespace
{

QList<ContourToolBinding> bindingsOfTable(QWidget* form, bool buttons)
{
    QList<ContourToolBinding> out;
    // Each code below M_NONE is looked up once; a code the table has no entry for is skipped.
    for (int code = 0; code < M_NONE; ++code) {
        const MeasurementTypeInfo* info = measurementTypeInfo(code);
        // A type with a panel name is a button tool; one without is a tool chosen by an action
        // alone. `buttons` picks which of the two kinds is collected.
        if (!info || (info->panel != nullptr) != buttons)
            continue;
        ContourToolBinding b;
        b.type = info->code;
        if (buttons) {
            b.panelAction = form->findChild<QAction*>(QString::fromUtf8(info->panel));
            b.button = form->findChild<QPushButton*>(QString::fromUtf8(info->control));
        } else {
            // With no panel, the type's control name is the action's own name, and no button is
            // looked for.
            b.panelAction = form->findChild<QAction*>(QString::fromUtf8(info->control));
        }
        // A binding whose control is not found on the form is dropped rather than kept with a null
        // member.
        if (b.panelAction && (b.button || !buttons))
            out << b;
    }
    return out;
}

} // namespace

QList<ContourToolBinding> contourToolBindings(QWidget* form)
{
    return bindingsOfTable(form, true);
}

QList<ContourToolBinding> contourToolActionBindings(QWidget* form)
{
    return bindingsOfTable(form, false);
}

QList<QPair<QAction*, QFrame*>> contourToolPanels(Ui::ContourAnalisisWidget* ui)
{
    return {
        {ui->actionScale, ui->frameScale},
        {ui->actionLayFlat, ui->frameLayFlat},
        {ui->actionDistance, ui->frameDistance},
        {ui->actionAngle, ui->frameAngle},
        {ui->actionRadius, ui->frameRadius},
        {ui->actionErrors, ui->frameErrors},
        {ui->actionR, ui->frameR},
        {ui->actionCircumferenceAdditionalGeometry, ui->frameAddGeomCircumference},
        {ui->actionLineAdditionalGeometry, ui->frameAddGeomLine},
        {ui->actionDXF, ui->frameDXF},
    };
}

QList<QPushButton*> contourToolButtons(Ui::ContourAnalisisWidget* ui, QWidget* form)
{
    // The four view buttons come first, then one button for each button binding, in type-code
    // order.
    QList<QPushButton*> buttons = {ui->pushButtonPAN, ui->pushButtonScaleX, ui->pushButtonScaleY,
                                   ui->pushButtonRST};
    for (const ContourToolBinding& b : contourToolBindings(form))
        buttons << b.button;
    return buttons;
}

QList<QAction*> contourToolActions(Ui::ContourAnalisisWidget* ui)
{
    return {ui->actionDistance,
            ui->actionErrors,
            ui->actionRadius,
            ui->actionAngle,
            ui->actionAvgDiameter,
            ui->actionScale,
            ui->actionLayFlat,
            ui->actionR,
            ui->actionLineAdditionalGeometry,
            ui->actionCircumferenceAdditionalGeometry,
            ui->actionDXF};
}
