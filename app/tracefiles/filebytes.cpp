#include "filebytes.h"

#include "byteblocks.h"

#include <QFileInfo>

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
    m_modified = QFileInfo(path).lastModified();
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
    f.modified = m_modified;
    f.fingerprint =
        blocks.data == m_data && blocks.size == m_size ? blocks.fingerprint() : fingerprint(m_data, m_size);
    return f;
}

FileFacts FileBytes::factsOf(const QString& path)
{
    const FileBytes bytes(path);
    return bytes.facts();
}

bool FileBytes::stillHolds(const QString& path, const FileFacts& facts)
{
    const QFileInfo info(path);
    if (!facts.known() || !info.exists() || !info.isFile() || info.size() != facts.size)
        return false;
    // The bytes decide, whatever the time says: a copy tool may put an edited file's time back.
    const FileFacts now = factsOf(path);
    return now.known() && now.size == facts.size && now.fingerprint == facts.fingerprint;
}
