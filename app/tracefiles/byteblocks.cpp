/*
 * Cuts a byte buffer into fixed-size blocks and, on several threads, takes from each block in one
 * pass a 64-bit hash, its count of '\n' and whether it holds a ':'. fingerprint folds the block
 * hashes in order together with the byte count. scanBlock does the per-block work, with SSE2 byte
 * comparisons when available and a plain scalar path otherwise; countLineEnds counts newlines over
 * any range the same way.
 */
#include "byteblocks.h"

#include "parallelfor.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

// Final mixing: xor-shifts and multiplications by odd constants spread every input bit over the
// whole word.
std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime1;
    h ^= h >> 32;
    return h;
}

// Folds one 8-byte word into a lane by multiplying, rotating by 31 and multiplying again.
std::uint64_t lane(std::uint64_t h, std::uint64_t word)
{
    h ^= word * kPrime2;
    h = (h << 31) | (h >> 33);
    return h * kPrime1;
}

struct BlockFacts {
    std::uint64_t hash = 0;
    int lineEnds = 0;
    bool colon = false;
};

// One block: a 64-bit hash (four lanes of 8-byte words, then the tail and the length), its line
// ends and its colons, in one walk over its bytes.
BlockFacts scanBlock(const char* data, std::size_t size)
{
    BlockFacts f;
    // Four lanes with distinct seeds take the four words of each 32-byte step independently.
    std::uint64_t h[4] = {kPrime1, kPrime2, kPrime1 ^ kPrime2, ~kPrime1};
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i colon = _mm_set1_epi8(':');
    __m128i colons = _mm_setzero_si128();
    std::size_t lineEnds = 0;
    while (i + 32 <= size) {
        // Byte counters of line ends, emptied before they can overflow (two per 32 bytes).
        __m128i counts = _mm_setzero_si128();
        for (int round = 0; round < 127 && i + 32 <= size; ++round, i += 32) {
            std::uint64_t w[4];
            std::memcpy(w, data + i, sizeof w);
            for (int j = 0; j < 4; ++j)
                h[j] = lane(h[j], w[j]);
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
            // A match makes cmpeq give 0xFF, which is -1 in that byte, so subtracting it adds one
            // to the byte's counter. Each round adds at most 2 per counter, and 127 rounds cap it
            // at 254, under the 8-bit limit of 255.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(a, newline));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(b, newline));
            colons = _mm_or_si128(colons, _mm_or_si128(_mm_cmpeq_epi8(a, colon), _mm_cmpeq_epi8(b, colon)));
        }
        // sad_epu8 against zero sums the 16 byte counters into two 64-bit halves, which are then
        // added together.
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lineEnds +=
            std::size_t(_mm_cvtsi128_si32(sums)) + std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    f.colon = _mm_movemask_epi8(colons) != 0;
    f.lineEnds = int(lineEnds);
#else
    for (; i + 32 <= size; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, data + i, sizeof w);
        for (int j = 0; j < 4; ++j)
            h[j] = lane(h[j], w[j]);
    }
    f.lineEnds = int(std::count(data, data + i, '\n'));
    f.colon = std::memchr(data, ':', i) != nullptr;
#endif
    f.lineEnds += int(std::count(data + i, data + size, '\n'));
    f.colon = f.colon || std::memchr(data + i, ':', size - i) != nullptr;
    // The tail of fewer than 32 bytes is copied into zeroed words so that each lane takes one more
    // word; folding in the size keeps a tail of zero bytes from matching a shorter block.
    std::uint64_t tail[4] = {0, 0, 0, 0};
    std::memcpy(tail, data + i, size - i);
    for (int j = 0; j < 4; ++j)
        h[j] = lane(h[j], tail[j]);
    f.hash = mix(mix(h[0] ^ mix(h[1])) ^ mix(h[2] ^ mix(h[3])) ^ std::uint64_t(size));
    return f;
}

} // namespace

quint64 ByteBlocks::fingerprint() const
{
    std::uint64_t h = mix(std::uint64_t(size) ^ kPrime1);
    for (const std::uint64_t b : hashes)
        h = mix(h ^ b) * kPrime2;
    return mix(h);
}

ByteBlocks scanByteBlocks(const char* data, std::size_t size)
{
    ByteBlocks blocks;
    blocks.data = data;
    blocks.size = size;
    // Ceiling division: a size of 2.5 times kBlock gives 3 blocks, the last one half full, and
    // size 0 gives none.
    const std::size_t count = (size + ByteBlocks::kBlock - 1) / ByteBlocks::kBlock;
    blocks.hashes.resize(count);
    blocks.lineEnds.resize(count);
    blocks.colons.resize(count);
    Algos::parallelFor(int(count), 1, [&](int begin, int end) {
        // Each slot is written only by the iteration for its own block, and the vectors are sized
        // beforehand, so the writes need no locking.
        for (int b = begin; b < end; ++b) {
            const std::size_t from = std::size_t(b) * ByteBlocks::kBlock;
            const BlockFacts f = scanBlock(data + from, std::min(ByteBlocks::kBlock, size - from));
            blocks.hashes[std::size_t(b)] = f.hash;
            blocks.lineEnds[std::size_t(b)] = f.lineEnds;
            blocks.colons[std::size_t(b)] = f.colon ? 1 : 0;
        }
    });
    return blocks;
}

std::size_t countLineEnds(const char* begin, const char* end)
{
    std::size_t n = 0;
    const char* p = begin;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i counts = _mm_setzero_si128();
        // A round adds at most one per byte counter, so 255 rounds fill a counter to at most 255
        // without wrapping.
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16)
            counts = _mm_sub_epi8(
                counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), newline));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        n += std::size_t(_mm_cvtsi128_si32(sums)) + std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    // The bytes after the last full 16-byte step, or all of them without SSE2, are counted one by
    // one.
    return n + std::size_t(std::count(p, end, '\n'));
}
