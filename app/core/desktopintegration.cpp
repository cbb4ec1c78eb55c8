#include "desktopintegration.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace
{

DesktopUrlOpener& urlOpener()
{
    static DesktopUrlOpener opener;
    return opener;
}

bool openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    if (const DesktopUrlOpener& custom = urlOpener())
        return custom(url);
    // The desktop services belong to the GUI platform; without it there is nobody to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Starts the opener detached (xdg-open on Linux) and returns false when it cannot be started.
    return QDesktopServices::openUrl(url);
}

} // namespace

QUrl containingFolderUrl(const QString& filePath)
{
    if (filePath.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
}

QUrl localFileUrl(const QString& filePath)
{
    if (filePath.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath());
}

bool showInFileManager(const QString& filePath)
{
    return openUrl(containingFolderUrl(filePath));
}

bool openWithDesktop(const QString& filePath)
{
    return openUrl(localFileUrl(filePath));
}

void setDesktopUrlOpener(DesktopUrlOpener opener)
{
    urlOpener() = std::move(opener);
}
