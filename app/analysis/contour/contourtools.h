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

// One tool button of the contour window and the panel action it belongs to.
struct ContourToolBinding {
    QAction* panelAction = nullptr;
    QPushButton* button = nullptr;
    E_MEASUREMENTS type = M_NONE;
};

// The form's tools as tables: which measurement each tool button chooses (32), the ten tool
// panels with their actions (in the form's order), the 36 buttons that may hold a tool or view
// mode, and the 11 actions a panel's opening unchecks.
QList<ContourToolBinding> contourToolBindings(Ui::ContourAnalisisWidget* ui);
QList<QPair<QAction*, QFrame*>> contourToolPanels(Ui::ContourAnalisisWidget* ui);
QList<QPushButton*> contourToolButtons(Ui::ContourAnalisisWidget* ui);
QList<QAction*> contourToolActions(Ui::ContourAnalisisWidget* ui);
