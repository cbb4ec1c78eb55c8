#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

// The file dialogs of the whole program. Qt's file dialog stores its state (the folder last
// visited, the history, the view) in its own settings file when it is destroyed, and that write
// waits for the disk (two fdatasync calls on the window's thread each time a dialog was opened
// or cancelled). One dialog is kept for the whole process instead, shown for every question
// with the caller's parent, caption, folder and filter, and destroyed once, when the
// application quits: its state is written then, and it still opens where it was last left.
// Window thread only.
namespace FileDialogs
{

// An existing file to open, or an empty text when cancelled. An empty `dir` opens where the
// dialog was last.
QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// A file to save to (`proposed`: the folder or the file name offered), or an empty text when
// cancelled.
QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                     QFileDialog::Options options = QFileDialog::Options());

// The kept dialog while it is shown (null otherwise): for tests that answer it.
QFileDialog* shown();

} // namespace FileDialogs
