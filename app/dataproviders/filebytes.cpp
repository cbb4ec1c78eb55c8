#include "filebytes.h"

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
