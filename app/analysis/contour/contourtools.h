#pragma once

#include "emeasurements.h"

#include <QList>
#include <QPair>

namespace Ui
{
class ContourAnalisisWidget;
}

class QAction;
class QFrame;
class QPushButton;
class QWidget;

// One tool control of the contour window: a button and the panel action it belongs to, or an
// action of its own (no button).
struct ContourToolBinding {
    QAction* panelAction = nullptr;
    QPushButton* button = nullptr;
    E_MEASUREMENTS type = M_NONE;
};

// The form's tools as tables. Which measurement each tool button chooses (32) and which tool an
// action chooses by itself (the mean diameter) come from the controls named in the type table,
// found among the children of `form`; then the ten tool panels with their actions (in the
// form's order), the 36 buttons that may hold a tool or view mode, and the 11 actions a panel's
// opening unchecks.
QList<ContourToolBinding> contourToolBindings(QWidget* form);
QList<ContourToolBinding> contourToolActionBindings(QWidget* form);
QList<QPair<QAction*, QFrame*>> contourToolPanels(Ui::ContourAnalisisWidget* ui);
QList<QPushButton*> contourToolButtons(Ui::ContourAnalisisWidget* ui, QWidget* form);
QList<QAction*> contourToolActions(Ui::ContourAnalisisWidget* ui);
