#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The desktop's own programs, reached through Qt's desktop services: the file manager for a
// trace file's folder and the default application (a browser) for a written report. Neither
// call waits for the program; both return false when the desktop has no opener (for example
// no xdg-open installed), so the caller can show the operator the path instead.

// The URL of the folder that holds `filePath` (absolute, local file URL).
QUrl containingFolderUrl(const QString& filePath);
// The local file URL of `filePath` (absolute).
QUrl localFileUrl(const QString& filePath);

// Opens the desktop's file manager on the folder that holds `filePath`. False when the path
// is empty, no GUI application runs or no opener could be started.
bool showInFileManager(const QString& filePath);
// Opens `filePath` with the desktop's default application. False as above.
bool openWithDesktop(const QString& filePath);

// Replaces the call that hands a URL to the desktop (tests); an empty function restores
// QDesktopServices::openUrl.
using DesktopUrlOpener = std::function<bool(const QUrl& url)>;
void setDesktopUrlOpener(DesktopUrlOpener opener);
