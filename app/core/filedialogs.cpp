#include "filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace FileDialogs
{

namespace
{

QPointer<QFileDialog>& kept()
{
    static QPointer<QFileDialog> dialog;
    return dialog;
}

bool& showing()
{
    static bool flag = false;
    return flag;
}

// The kept dialog, made at the first question; its state is stored once, at the quit.
QFileDialog* dialog()
{
    QPointer<QFileDialog>& d = kept();
    if (!d) {
        d = new QFileDialog;
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { delete kept().data(); });
    }
    return d;
}

QString ask(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
            QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, QFileDialog::Options options)
{
    const QPointer<QFileDialog> d = dialog();
    // Shown over the caller's window, then no child of it: a window closed later would destroy
    // it (and store its state on the way).
    d->setParent(parent, d->windowFlags());
    d->setWindowTitle(caption);
    d->setOptions(options);
    d->setAcceptMode(mode);
    d->setFileMode(fileMode);
    d->setNameFilter(filter);
    d->selectNameFilter(filter.split(QStringLiteral(";;")).value(0));
    if (!dir.isEmpty()) {
        const QFileInfo info(dir);
        if (info.isDir()) {
            d->setDirectory(dir);
            d->selectFile(QString());
        } else {
            if (!info.path().isEmpty() && info.dir().exists())
                d->setDirectory(info.absolutePath());
            d->selectFile(info.fileName());
        }
    } else {
        d->selectFile(QString());
    }
    showing() = true;
    const bool accepted = d->exec() == QDialog::Accepted;
    showing() = false;
    const QStringList files = accepted && d ? d->selectedFiles() : QStringList();
    if (d) {
        // The next question opens in the folder of the file chosen.
        if (!files.isEmpty())
            d->setDirectory(QFileInfo(files.first()).absolutePath());
        d->hide();
        d->setParent(nullptr, d->windowFlags());
    }
    return files.value(0);
}

} // namespace

QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return ask(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
               QFileDialog::Options());
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                     QFileDialog::Options options)
{
    return ask(parent, caption, proposed, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile, options);
}

QFileDialog* shown()
{
    return showing() ? kept().data() : nullptr;
}

} // namespace FileDialogs
