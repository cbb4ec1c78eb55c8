#include "curvelinesums.h"

#include "curveindex.h"
#include "linemoments.h"

#include <algorithm>
#include <cmath>
#include <mutex>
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
        // The block's lower and upper convex hull (offsets of its points, by rising x), when
        // its x runs one way without a repeat; else empty, and the block is scanned.
        std::vector<quint16> lower, upper;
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

// The residual of point p from the line c0 + c1·x: LineResiduals::residual's expression.
inline double residual(const QCPCurveData& p, double c0, double c1)
{
    return p.value - (c0 + c1 * p.key);
}

// The smallest and the largest residual of the points [first, last) joined into low … high.
void scanRange(const QCPCurveData* first, const QCPCurveData* last, double c0, double c1, double* low,
               double* high)
{
    double lo = *low, hi = *high;
    for (const QCPCurveData* p = first; p < last; ++p) {
        const double d = residual(*p, c0, c1);
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
    *low = lo;
    *high = hi;
}

// The lower and the upper hull of a block's points (Andrew's monotone chain), for a block whose
// x rises or falls throughout.
void makeHulls(const QCPCurveData* p, int n, CurveBlocks::Block& block)
{
    block.lower.clear();
    block.upper.clear();
    bool rising = true, falling = true;
    for (int i = 1; i < n; ++i) {
        rising = rising && p[i].key > p[i - 1].key;
        falling = falling && p[i].key < p[i - 1].key;
    }
    if (n < 3 || (!rising && !falling))
        return;
    const auto cross = [p](int o, int a, int b) {
        return (p[a].key - p[o].key) * (p[b].value - p[o].value) -
               (p[a].value - p[o].value) * (p[b].key - p[o].key);
    };
    for (int k = 0; k < n; ++k) {
        const int i = rising ? k : n - 1 - k;
        while (block.lower.size() >= 2 &&
               cross(block.lower[block.lower.size() - 2], block.lower.back(), i) <= 0)
            block.lower.pop_back();
        block.lower.push_back(quint16(i));
        while (block.upper.size() >= 2 &&
               cross(block.upper[block.upper.size() - 2], block.upper.back(), i) >= 0)
            block.upper.pop_back();
        block.upper.push_back(quint16(i));
    }
}

// The vertex of a hull (by rising x) where the residual from a line of slope c1 is extreme: the
// first whose next edge is no steeper than c1 (`lowest`: no shallower on the lower hull).
// Its neighbours are tried too, so a slope rounded across c1 still finds the extreme.
void hullRange(const QCPCurveData* p, const std::vector<quint16>& hull, bool lower, double c0, double c1,
               double* extreme)
{
    const int m = int(hull.size());
    int lo = 0, hi = m - 1; // the answer lies in [lo, hi]
    while (lo < hi) {
        const int k = (lo + hi) / 2;
        const QCPCurveData& a = p[hull[std::size_t(k)]];
        const QCPCurveData& b = p[hull[std::size_t(k + 1)]];
        const double slope = (b.value - a.value) / (b.key - a.key);
        if (lower ? slope < c1 : slope > c1)
            lo = k + 1;
        else
            hi = k;
    }
    for (int k = std::max(0, lo - 1); k <= std::min(m - 1, lo + 1); ++k) {
        const double d = residual(p[hull[std::size_t(k)]], c0, c1);
        *extreme = lower ? (d < *extreme ? d : *extreme) : (d > *extreme ? d : *extreme);
    }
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

    // One question at a time: another thread's never meets the kept blocks half made.
    static std::mutex keeping;
    const std::lock_guard<std::mutex> lock(keeping);
    CurveBlocks& curveBlocks = blocksOf(curve, data);
    auto block = [&](qint64 k) -> const CurveBlocks::Block& {
        CurveBlocks::Block& kept = curveBlocks.blocks[std::size_t(k)];
        if (!curveBlocks.known[std::size_t(k)]) {
            const QCPCurveData* from = base + k * kBlock;
            const QCPCurveData* to = base + std::min((k + 1) * kBlock, curveBlocks.size);
            kept.moments = lineMoments(from, to);
            kept.extent = pointExtent(from, to);
            makeHulls(from, int(to - from), kept);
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
    double c0 = 0.0, c1 = 0.0;
    moments.line(&c0, &c1);
    known->c0 = c0;
    known->c1 = c1;
    known->points = extent;
    known->ranged = false;
    if (!extent.finite || !std::isfinite(c0) || !std::isfinite(c1))
        return true;
    // The residuals' range: the ends and the blocks without hulls point by point, the others
    // from their hulls' extreme vertices (the residual there is the point's own, so the range
    // is that of the points up to a rounding among points level with the extreme).
    double low = residual(*first, c0, c1);
    double high = low;
    if (kb >= ke) {
        scanRange(first, last, c0, c1, &low, &high);
    } else {
        scanRange(first, base + kb * kBlock, c0, c1, &low, &high);
        for (qint64 k = kb; k < ke; ++k) {
            const CurveBlocks::Block& kept = block(k);
            const QCPCurveData* from = base + k * kBlock;
            if (kept.lower.empty()) {
                scanRange(from, from + kBlock, c0, c1, &low, &high);
            } else {
                hullRange(from, kept.lower, true, c0, c1, &low);
                hullRange(from, kept.upper, false, c0, c1, &high);
            }
        }
        scanRange(base + ke * kBlock, last, c0, c1, &low, &high);
    }
    known->ranged = true;
    known->low = low;
    known->high = high;
    return true;
}
