/*
 * Fills the prompt table with the toolkit's modal dialogs and keeps a single table for the whole
 * process. Tests may replace entries, and reset puts the defaults back.
 */
#include "prompts.h"

#include "filedialogs.h"
#include "inputdialogwidth.h"

#include <QColorDialog>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

void Prompts::reset()
{
    openFileName = [](QWidget* parent, const QString& caption, const QString& filter) {
        return FileDialogs::openFileName(parent, caption, QString(), filter);
    };
    password = [](QWidget* parent, const QString& title, const QString& label, Qt::WindowFlags flags,
                  QString* text) {
        QInputDialog dialog(parent, flags);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setTextEchoMode(QLineEdit::Password);
        widenInputDialogForTitle(&dialog);
        const bool ok = dialog.exec() == QDialog::Accepted;
        *text = ok ? dialog.textValue() : QString();
        return ok;
    };
    item = [](QWidget* parent, const QString& title, const QString& label, const QStringList& items,
              int current, bool editable, QString* chosen) {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setComboBoxItems(items);
        // QStringList::value gives an empty string for an out-of-range index such as -1, so the
        // dialog then starts with empty text.
        dialog.setTextValue(items.value(current));
        dialog.setComboBoxEditable(editable);
        widenInputDialogForTitle(&dialog);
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
    question = [](QWidget* parent, const QString& title, const QString& text) {
        // No is the default button, so pressing Enter answers false.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    exec = [](QDialog* dialog) { return dialog->exec(); };
}

Prompts& prompts()
{
    // The lambda runs only on the first call, so the defaults are in place before any caller or
    // test reads the table.
    static Prompts table = [] {
        Prompts p;
        p.reset();
        return p;
    }();
    return table;
}
