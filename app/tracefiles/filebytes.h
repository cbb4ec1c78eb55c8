#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstddef>

struct ByteBlocks;

// What a file held when it was read or written: its size, modification time and a fingerprint of
// its bytes, and whether lines with content lay past what its reader took in (rows beyond a
// section's "point_count", sections beyond "addittional_trace_count").
struct FileFacts {
    qint64 size = -1; // -1: nothing known
    QDateTime modified;
    quint64 fingerprint = 0;
    bool unreadContent = false;
    bool known() const { return size >= 0; }
};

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

    // The facts of these bytes (unreadContent false): what the file held when it was opened.
    FileFacts facts() const;
    // The same, with the fingerprint taken from a scan of these bytes already made.
    FileFacts facts(const ByteBlocks& blocks) const;
    // A fingerprint of bytes: a 64-bit hash of them with their count (equal bytes, equal
    // fingerprints; computed on several threads for a long file).
    static quint64 fingerprint(const char* data, std::size_t size);
    // The facts of the file at `path` now (unknown when it cannot be read).
    static FileFacts factsOf(const QString& path);
    // True when the file at `path` still holds the bytes `facts` describe: the same size and
    // fingerprint (the bytes are read; an equal size and time prove nothing).
    static bool stillHolds(const QString& path, const FileFacts& facts);

private:
    QFile m_file;
    QByteArray m_copy;
    const char* m_data = "";
    std::size_t m_size = 0;
    bool m_open = false;
    QDateTime m_modified;
};
