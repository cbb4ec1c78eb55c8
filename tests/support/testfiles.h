#pragma once

// Files of a test's scratch directory: writing a fixture, reading the log.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtTest>

// Writes `bytes` as the whole file at `path`, making its folder; a file that cannot be opened fails
// the calling test.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every line of the log files in logs/ of the current directory.
inline QStringList logLines()
{
    QStringList lines;
    for (const QString& f : QDir("logs").entryList({"*.txt"}, QDir::Files)) {
        QFile file("logs/" + f);
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split('\n');
    }
    return lines;
}
