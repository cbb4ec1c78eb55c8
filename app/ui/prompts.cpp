#include "prompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

void Prompts::reset()
{
    openFileName = [](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    password = [](QWidget* parent, const QString& title, const QString& label, Qt::WindowFlags flags,
                  QString* text) {
        bool ok = false;
        *text = QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok, flags);
        return ok;
    };
    item = [](QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
              bool editable, QString* chosen) {
        bool ok = false;
        *chosen = QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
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
