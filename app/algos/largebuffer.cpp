#include "largebuffer.h"

#include "largememory.h"
#include "parallelfor.h"

#include <algorithm>

namespace Algos
{

void mapLargeBuffer(void* data, std::size_t bytes)
{
    constexpr std::size_t kPiece = std::size_t(2) << 20;
    if (data == nullptr || bytes < kPiece)
        return;
    adviseLargeBuffer(data, bytes);
    auto* at = static_cast<char*>(data);
    const int pieces = int((bytes + kPiece - 1) / kPiece);
    parallelFor(pieces, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const std::size_t from = std::size_t(i) * kPiece;
            populateLargeBuffer(at + from, std::min(kPiece, bytes - from));
        }
    });
}

} // namespace Algos
