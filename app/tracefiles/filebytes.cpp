#include "filebytes.h"

#include "byteblocks.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace
{

constexpr qint64 kTickNs = qint64(FileBytes::kChangeTickMs) * 1'000'000;

qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 changeNs(const struct stat& st)
{
    return qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

qint64 modificationNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool statPath(const QString& path, struct stat& st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool FileBytes::isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

FileBytes::FileBytes(const QString& path) : m_file(path)
{
    if (!isRegularFile(path) || !m_file.open(QIODevice::ReadOnly))
        return;
    m_open = true;
    // The identity before the bytes are read: a change after this moves the change time. It
    // proves the bytes only when the change time's tick was over before they were read.
    struct stat st {
    };
    const bool stated = ::fstat(m_file.handle(), &st) == 0;
    if (stated)
        m_modifiedNs = modificationNs(st);
    if (stated && st.st_ctim.tv_nsec != 0 && nowNs() - changeNs(st) > kTickNs) {
        m_device = quint64(st.st_dev);
        m_inode = quint64(st.st_ino);
        m_statusChangeNs = changeNs(st);
    }
    const qint64 size = m_file.size();
    if (size <= 0)
        return;
    if (uchar* p = m_file.map(0, size)) {
        m_data = reinterpret_cast<const char*>(p);
        m_size = std::size_t(size);
        return;
    }
    m_copy = m_file.readAll();
    m_data = m_copy.constData();
    m_size = std::size_t(m_copy.size());
}

FileBytes::~FileBytes() = default;

quint64 FileBytes::fingerprint(const char* data, std::size_t size)
{
    return scanByteBlocks(data, size).fingerprint();
}

FileFacts FileBytes::facts() const
{
    return facts(scanByteBlocks(m_data, m_size));
}

FileFacts FileBytes::facts(const ByteBlocks& blocks) const
{
    FileFacts f;
    if (!m_open)
        return f;
    f.size = qint64(m_size);
    f.modifiedNs = m_modifiedNs;
    f.fingerprint =
        blocks.data == m_data && blocks.size == m_size ? blocks.fingerprint() : fingerprint(m_data, m_size);
    // The identity holds for these bytes only when nothing changed the file while they were read.
    struct stat st {
    };
    if (m_statusChangeNs != 0 && ::fstat(m_file.handle(), &st) == 0 && changeNs(st) == m_statusChangeNs &&
        quint64(st.st_ino) == m_inode && qint64(st.st_size) == f.size) {
        f.device = m_device;
        f.inode = m_inode;
        f.statusChangeNs = m_statusChangeNs;
    }
    return f;
}

FileFacts FileBytes::factsOf(const QString& path, bool settle)
{
    struct stat st {
    };
    if (settle && statPath(path, st)) {
        const qint64 wait = kTickNs + 1'000'000 - (nowNs() - changeNs(st));
        if (wait > 0 && wait <= 2 * kTickNs)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
    const FileBytes bytes(path);
    return bytes.facts();
}

bool FileBytes::stillHolds(const QString& path, const FileFacts& facts)
{
    struct stat st {
    };
    if (!facts.known() || !statPath(path, st) || !S_ISREG(st.st_mode) || qint64(st.st_size) != facts.size)
        return false;
    // Nothing was done to the file since: no need to read it.
    if (facts.hasIdentity() && changeNs(st) == facts.statusChangeNs && quint64(st.st_ino) == facts.inode &&
        quint64(st.st_dev) == facts.device)
        return true;
    // The bytes decide, whatever the time says: a copy tool may put an edited file's time back.
    const FileFacts now = factsOf(path);
    if (!now.known()) {
        // It cannot be read now (its rights changed): what can be seen of it is as it was.
        return facts.modifiedNs != 0 && modificationNs(st) == facts.modifiedNs;
    }
    return now.size == facts.size && now.fingerprint == facts.fingerprint;
}
