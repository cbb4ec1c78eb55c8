#include "curvelinesums.h"

#include "curveindex.h"
#include "linemoments.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr qint64 kBlock = 4096;
// The curves whose blocks are kept (the drags of several tabs in turn keep theirs).
constexpr std::size_t kCurvesKept = 4;

struct CurveBlocks {
    quint64 fingerprint = 0;
    const QCPCurveDataContainer* data = nullptr;
    qint64 size = 0;
    struct Block {
        LineMoments moments;
        PointExtent extent;
    };
    std::vector<Block> blocks;
    std::vector<bool> known;
};

// The most recently used first.
std::vector<CurveBlocks>& kept()
{
    static std::vector<CurveBlocks> curves;
    return curves;
}

CurveBlocks& blocksOf(const QCPCurve* curve, const QCPCurveDataContainer* data)
{
    const quint64 fingerprint = curveFingerprint(curve);
    std::vector<CurveBlocks>& curves = kept();
    auto it = std::find_if(curves.begin(), curves.end(), [&](const CurveBlocks& c) {
        return c.data == data && c.fingerprint == fingerprint && c.size == data->size();
    });
    if (it == curves.end()) {
        CurveBlocks fresh;
        fresh.fingerprint = fingerprint;
        fresh.data = data;
        fresh.size = data->size();
        const std::size_t count = std::size_t((fresh.size + kBlock - 1) / kBlock);
        fresh.blocks.resize(count);
        fresh.known.assign(count, false);
        // A curve whose points changed is dropped with its old blocks.
        curves.erase(std::remove_if(curves.begin(), curves.end(),
                                    [data](const CurveBlocks& c) { return c.data == data; }),
                     curves.end());
        if (curves.size() >= kCurvesKept)
            curves.pop_back();
        curves.insert(curves.begin(), std::move(fresh));
        return curves.front();
    }
    std::rotate(curves.begin(), it, it + 1);
    return curves.front();
}

} // namespace

bool curveStretch(const QCPCurve* curve, const QCPCurveData* first, const QCPCurveData* last,
                  KnownStretch* known)
{
    if (!curve || !known || !first || !last || !(first < last))
        return false;
    const QCPCurveDataContainer* data = curve->data().data();
    if (!data || data->isEmpty())
        return false;
    const QCPCurveData* base = &*data->constBegin();
    const qint64 a = first - base;
    const qint64 b = last - base;
    if (first < base || a < 0 || b > data->size())
        return false;

    CurveBlocks& curveBlocks = blocksOf(curve, data);
    auto block = [&](qint64 k) -> const CurveBlocks::Block& {
        CurveBlocks::Block& kept = curveBlocks.blocks[std::size_t(k)];
        if (!curveBlocks.known[std::size_t(k)]) {
            const QCPCurveData* from = base + k * kBlock;
            const QCPCurveData* to = base + std::min((k + 1) * kBlock, curveBlocks.size);
            kept.moments = lineMoments(from, to);
            kept.extent = pointExtent(from, to);
            curveBlocks.known[std::size_t(k)] = true;
        }
        return kept;
    };
    // The whole blocks kb … ke − 1 and the partial ends around them.
    const qint64 kb = (a + kBlock - 1) / kBlock;
    const qint64 ke = b / kBlock;
    LineMoments moments;
    PointExtent extent;
    if (kb >= ke) {
        moments = lineMoments(first, last);
        extent = pointExtent(first, last);
    } else {
        const QCPCurveData* head = base + kb * kBlock;
        const QCPCurveData* tail = base + ke * kBlock;
        moments = lineMoments(first, head);
        extent = pointExtent(first, head);
        for (qint64 k = kb; k < ke; ++k) {
            const CurveBlocks::Block& kept = block(k);
            moments.join(kept.moments);
            extent.join(kept.extent);
        }
        moments.join(lineMoments(tail, last));
        extent.join(pointExtent(tail, last));
    }
    moments.line(&known->c0, &known->c1);
    known->points = extent;
    return true;
}
