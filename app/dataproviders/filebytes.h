#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>

// The whole content of a regular file, mapped into memory when possible. Directories, devices
// and pipes are refused, so reading never blocks or runs without end.
class FileBytes
{
public:
    explicit FileBytes(const QString& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool isOpen() const { return m_open; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // True for a path that names a regular file (links followed).
    static bool isRegularFile(const QString& path);

private:
    QFile m_file;
    QByteArray m_copy;
    const char* m_data = "";
    std::size_t m_size = 0;
    bool m_open = false;
};
