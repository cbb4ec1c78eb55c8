#include "prompts.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>

#include <algorithm>

namespace {

// Room the window manager's title bar takes besides the title: the window icon and the
// minimise, maximise and close buttons, with their margins.
constexpr int titleBarButtonsWidth = 140;

// A short question ("Сервис-пароль:") makes a narrow window, whose title the window manager
// then cuts. The window is made wide enough for its whole title in a bold title-bar font,
// through its input field: the input dialog's layout decides the window's minimum width.
void widenForTitle(QInputDialog* dialog)
{
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle());
    const int dialogMargins = 2 * dialog->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 8;
    QWidget* field = dialog->findChild<QLineEdit*>();
    if (!field)
        field = dialog->findChild<QComboBox*>();
    if (field)
        field->setMinimumWidth(std::max(field->minimumWidth(), titleWidth + titleBarButtonsWidth - dialogMargins));
}

} // namespace

void Prompts::reset()
{
    openFileName = [](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    password = [](QWidget* parent, const QString& title, const QString& label, Qt::WindowFlags flags,
                  QString* text) {
        QInputDialog dialog(parent, flags);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextEchoMode(QLineEdit::Password);
        widenForTitle(&dialog);
        const bool ok = dialog.exec() == QDialog::Accepted;
        *text = ok ? dialog.textValue() : QString();
        return ok;
    };
    item = [](QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
              bool editable, QString* chosen) {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setComboBoxItems(items);
        dialog.setTextValue(items.value(current));
        dialog.setComboBoxEditable(editable);
        widenForTitle(&dialog);
        const bool ok = dialog.exec() == QDialog::Accepted;
        *chosen = ok ? dialog.textValue() : items.value(current);
        return ok;
    };
    color = [](const QColor& initial, QWidget* parent, const QString& title) {
        return QColorDialog::getColor(initial, parent, title);
    };
    warning = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    };
    critical = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    };
    exec = [](QDialog* dialog) { return dialog->exec(); };
}

Prompts& prompts()
{
    static Prompts table = [] {
        Prompts p;
        p.reset();
        return p;
    }();
    return table;
}
