#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>

struct ByteBlocks;

// What a file held when it was read or written: its size, modification time (plain nanoseconds
// since the epoch, as the file system keeps it: no local-time conversion runs on the pool task
// that reads a file, where the C library's time-zone code would race with the window thread's),
// a fingerprint of its bytes, and whether lines with content lay past what its reader took in
// (rows beyond a section's "point_count", sections beyond "addittional_trace_count").
struct FileFacts {
    qint64 size = -1;      // -1: nothing known
    qint64 modifiedNs = 0; // 0: unknown
    quint64 fingerprint = 0;
    bool unreadContent = false;
    // The file's identity when its bytes were read: device, inode and status change time (ns).
    // Every write, rename onto the path or change of its times moves the change time, and no
    // program can set it back, so the same identity proves the same bytes without reading them.
    // Zero (unknown) when the bytes may have been read within the change time's clock tick (a
    // change in that tick would leave the time as it was) or the time has no sub-second part.
    quint64 device = 0;
    quint64 inode = 0;
    qint64 statusChangeNs = 0;
    bool known() const { return size >= 0; }
    bool hasIdentity() const { return statusChangeNs != 0; }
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
    // A change made within this many milliseconds of a file's status change time may have left
    // that time as it was: file systems stamp with a coarse clock (a few milliseconds). Facts
    // taken later than this after the last change carry the file's identity.
    static constexpr int kChangeTickMs = 50;

    // A fingerprint of bytes: a 64-bit hash of them with their count (equal bytes, equal
    // fingerprints; computed on several threads for a long file).
    static quint64 fingerprint(const char* data, std::size_t size);
    // The facts of the file at `path` now (unknown when it cannot be read). With `settle`, a file
    // changed only just now is read once its change time's clock tick is over (a short wait), so
    // the facts get its identity: for a file just written, on a thread that may wait.
    static FileFacts factsOf(const QString& path, bool settle = false);
    // True when the file at `path` still holds the bytes `facts` describe. The same identity
    // proves it at once; otherwise the bytes are read and must have the same size and
    // fingerprint (an equal size and time prove nothing). A file that cannot be read now counts
    // as unchanged when its size and modification time are as they were.
    static bool stillHolds(const QString& path, const FileFacts& facts);

private:
    QFile m_file;
    QByteArray m_copy;
    const char* m_data = "";
    std::size_t m_size = 0;
    bool m_open = false;
    qint64 m_modifiedNs = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_statusChangeNs = 0; // 0: the identity proves nothing (see FileFacts)
};
