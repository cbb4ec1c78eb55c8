#pragma once

#include <QMessageBox>
#include <QString>

class QObject;
class QWidget;

// The profile window's blocking boxes and its save dialog. The instrument panel's key filter
// `keys` (may be null) is blocked while one is open, so that instrument keys do nothing
// meanwhile, and left as it was found afterwards.
namespace ProfileBoxes
{

// A message box with one "OK" button.
void show(QWidget* parent, QObject* keys, QMessageBox::Icon icon, const QString& title, const QString& text);
// A question with two buttons, `no` the default; true for `yes`, false for `no` or a closed box.
bool ask(QWidget* parent, QObject* keys, const QString& title, const QString& text, const QString& yes,
         const QString& no);
// A save dialog that asks nothing before replacing a file (the name chosen may still get
// ".txt" appended, and the file gate asks about the file written); empty when cancelled.
QString savePath(QWidget* parent, QObject* keys, const QString& caption, const QString& suggested,
                 const QString& filter);

} // namespace ProfileBoxes
