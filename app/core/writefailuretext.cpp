/*
 * Turns the cause of a failed file write into the operator's phrase: systemReason maps an error
 * number, and fileSystemReason inspects the folder's file system, reusing those phrases for
 * read-only and full.
 */
#include "writefailuretext.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>

#include <sys/statvfs.h>

namespace WriteFailureText
{

// EACCES and EPERM share one phrase, as do EMFILE and ENFILE; any other number shows itself with
// Qt's text for it.
QString systemReason(int error)
{
    switch (error) {
    case 0:
        return QString();
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case EFBIG:
        return QStringLiteral("файл слишком велик для этой файловой системы");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EISDIR:
        return QStringLiteral("по этому пути находится папка");
    case ENOENT:
        return QStringLiteral("папки для файла нет");
    case ENOTDIR:
        return QStringLiteral("в пути к файлу вместо папки стоит файл");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    default:
        return QStringLiteral("системная ошибка %1 (%2)").arg(error).arg(qt_error_string(error));
    }
}

QString fileSystemReason(const QString& folder)
{
    struct statvfs fs {
    };
    // A folder statvfs cannot query gives empty: no judgement.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return QString();
    if (fs.f_flag & ST_RDONLY)
        return systemReason(EROFS);
    // f_bavail counts blocks free to unprivileged writers, so reserved-only space reads as full.
    if (fs.f_bavail == 0)
        return systemReason(ENOSPC);
    return QString();
}

} // namespace WriteFailureText
