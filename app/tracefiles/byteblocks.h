#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a file cut into blocks of a fixed size and read once, the blocks side by side on
// several threads: each block's hash (the file's fingerprint is made of them), its number of
// line ends and whether it holds a ':' (the mark of a header line), so that a reader can step
// over whole blocks of rows without looking at their lines again.
struct ByteBlocks {
    static constexpr std::size_t kBlock = std::size_t(1) << 20;

    const char* data = nullptr; // the bytes read (they must outlive this)
    std::size_t size = 0;
    std::vector<std::uint64_t> hashes;
    std::vector<int> lineEnds;
    std::vector<char> colons; // nonzero: the block holds a ':'

    std::size_t count() const { return hashes.size(); }
    // A fingerprint of the bytes: a 64-bit hash of the blocks' hashes in order and the byte count
    // (the same bytes, the same value, whatever the threads).
    quint64 fingerprint() const;
};

ByteBlocks scanByteBlocks(const char* data, std::size_t size);

// Number of '\n' in [begin, end).
std::size_t countLineEnds(const char* begin, const char* end);
