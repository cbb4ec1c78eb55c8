#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QDialog;
class QWidget;

// Every blocking question the shell asks (file, text, item, colour, message boxes, running a
// modal dialog) goes through this one table, so tests can answer them. The defaults are the
// toolkit's standard dialogs.
struct Prompts {
    // Open-file dialog; an empty path when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> openFileName;
    // Text input with password echo; false when cancelled. `flags` are the input dialog's window flags.
    std::function<bool(QWidget* parent, const QString& title, const QString& label, Qt::WindowFlags flags,
                       QString* text)>
        password;
    // Item choice (not editable unless `editable`); false when cancelled.
    std::function<bool(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                       int current, bool editable, QString* item)>
        item;
    // Colour dialog; an invalid colour when cancelled.
    std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)> color;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warning;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> critical;
    // A question answered "Да" (true) or "Нет" (false, the default button).
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> question;
    // Runs a dialog of the shell modally and returns its result.
    std::function<int(QDialog* dialog)> exec;

    // Puts the toolkit's dialogs back into every entry.
    void reset();
};

Prompts& prompts();
