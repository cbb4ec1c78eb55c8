/*
 * Widens a QInputDialog's input field until the dialog can hold its whole title, measured in bold
 * beside the title-bar buttons, and its whole label.
 */
#include "inputdialogwidth.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace
{
// Room the window manager's title bar takes besides the title: the window icon and the
// minimise, maximise and close buttons, with their margins.
constexpr int kTitleBarButtonsWidth = 140;
} // namespace

void widenInputDialogForTitle(QInputDialog* dialog)
{
    if (!dialog)
        return;
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle());
    const int labelWidth = QFontMetrics(dialog->font()).horizontalAdvance(dialog->labelText());
    const int dialogMargins = 2 * dialog->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 8;
    // The field makes up the wider need minus the dialog's margins: a 200 px title and 300 px
    // label with a left margin of 9 give max(340, 300) - 26 = 314 px.
    const int wanted = std::max(titleWidth + kTitleBarButtonsWidth, labelWidth) - dialogMargins;
    QWidget* field = nullptr;
    switch (dialog->inputMode()) {
    case QInputDialog::TextInput:
        field = dialog->findChild<QLineEdit*>();
        // With combo-box items the line edit stays hidden, so the visible combo box is widened
        // instead.
        if (!field || !field->isVisibleTo(dialog))
            field = dialog->findChild<QComboBox*>();
        break;
    case QInputDialog::IntInput:
    case QInputDialog::DoubleInput:
        field = dialog->findChild<QAbstractSpinBox*>();
        break;
    }
    if (field)
        field->setMinimumWidth(std::max(field->minimumWidth(), wanted));
}
