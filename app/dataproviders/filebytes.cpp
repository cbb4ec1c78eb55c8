#include "filebytes.h"

#include "parallelfor.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime1;
    h ^= h >> 32;
    return h;
}

std::uint64_t lane(std::uint64_t h, std::uint64_t word)
{
    h ^= word * kPrime2;
    h = (h << 31) | (h >> 33);
    return h * kPrime1;
}

// A 64-bit hash of a block of bytes: four lanes of 8-byte words, then the tail and the length.
std::uint64_t blockHash(const char* data, std::size_t size)
{
    std::uint64_t h[4] = {kPrime1, kPrime2, kPrime1 ^ kPrime2, ~kPrime1};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, data + i, sizeof w);
        for (int j = 0; j < 4; ++j)
            h[j] = lane(h[j], w[j]);
    }
    std::uint64_t tail[4] = {0, 0, 0, 0};
    std::memcpy(tail, data + i, size - i);
    for (int j = 0; j < 4; ++j)
        h[j] = lane(h[j], tail[j]);
    return mix(mix(h[0] ^ mix(h[1])) ^ mix(h[2] ^ mix(h[3])) ^ std::uint64_t(size));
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
    // Blocks of a fixed size hashed side by side (a long trace file is tens of megabytes), then
    // the blocks' hashes in order: the same bytes give the same value whatever the threads.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    const std::size_t blocks = (size + kBlock - 1) / kBlock;
    std::vector<std::uint64_t> hashes(blocks);
    Algos::parallelFor(int(blocks), 1, [&](int begin, int end) {
        for (int b = begin; b < end; ++b) {
            const std::size_t from = std::size_t(b) * kBlock;
            hashes[std::size_t(b)] = blockHash(data + from, std::min(kBlock, size - from));
        }
    });
    std::uint64_t h = mix(quint64(size) ^ kPrime1);
    for (const std::uint64_t b : hashes)
        h = mix(h ^ b) * kPrime2;
    return mix(h);
}

FileFacts FileBytes::facts() const
{
    FileFacts f;
    if (!m_open)
        return f;
    f.size = qint64(m_size);
    f.modified = m_modified;
    f.fingerprint = fingerprint(m_data, m_size);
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
