/*
 * Builds a tree of per-block value extremes over curve points, and walks it to produce the same
 * column runs that a point-by-point scan would. of() summarises leaves of kLeaf points and folds
 * kFan blocks per level up to one root. runs() checks the mapping and walks down from the top.
 * walk() hands a whole block to RunWalk when its keys stay in one pixel column and its extreme
 * pixels are unambiguous; otherwise it descends, down to single points at the leaves. RunWalk
 * holds the open run and appends each finished one to the caller's vector.
 */
#include "curvepyramid.h"

#include <climits>
#include <cmath>

using PolylineDecimation::Run;

namespace
{

// The next value above `low` among a and b (no number when neither is): the second lowest of a
// block from its blocks' lowest and second lowest.
double nextAbove(double low, double a, double b)
{
    const bool aAbove = a > low, bAbove = b > low; // false for no number
    // Example: low 2 with a 5 and b 3 gives 3; a NaN with b 3 gives 3; both NaN gives NaN.
    if (aAbove && bAbove)
        return a < b ? a : b;
    return aAbove ? a : (bAbove ? b : std::nan(""));
}

double nextBelow(double high, double a, double b)
{
    // This mirrors nextAbove: it gives the larger of the values below high.
    const bool aBelow = a < high, bBelow = b < high;
    if (aBelow && bBelow)
        return a > b ? a : b;
    return aBelow ? a : (bBelow ? b : std::nan(""));
}

} // namespace

std::shared_ptr<const CurvePyramid> CurvePyramid::of(const QCPCurveDataContainer& data)
{
    const int n = data.size();
    if (n == 0)
        return nullptr;
    auto pyramid = std::make_shared<CurvePyramid>();
    pyramid->mCount = n;
    // Points are indexed from the first point's address, relying on the container keeping them
    // contiguous.
    const QCPCurveData* points = &*data.constBegin();
    // Example: 130 points give 3 leaves, holding points 0 … 63, 64 … 127 and 128 … 129.
    std::vector<Block> leaves((std::size_t(n) + kLeaf - 1) / kLeaf);
    for (std::size_t b = 0; b < leaves.size(); ++b) {
        Block& block = leaves[b];
        const int begin = int(b) * kLeaf, end = std::min(n, begin + kLeaf);
        bool first = true;
        for (int i = begin; i < end; ++i) {
            const double k = points[i].key, v = points[i].value;
            // One point with no number marks the whole leaf as a gap and stops its summary, so
            // walk always replays that leaf point by point.
            if (std::isnan(k) || std::isnan(v)) {
                block.gap = true;
                break;
            }
            if (first) {
                block.keyMin = block.keyMax = k;
                block.valueMin = block.valueMax = v;
                // NaN second extremes mean none yet; they stay NaN while every value equals the
                // extreme.
                block.valueAboveMin = block.valueBelowMax = std::nan("");
                block.firstMin = block.firstMax = i;
                first = false;
                continue;
            }
            block.keyMin = std::min(block.keyMin, k);
            block.keyMax = std::max(block.keyMax, k);
            // A new minimum pushes the old one to second place; equal values leave firstMin on the
            // earlier point.
            if (v < block.valueMin) {
                block.valueAboveMin = block.valueMin;
                block.valueMin = v;
                block.firstMin = i;
            } else if (v > block.valueMin && !(v >= block.valueAboveMin)) {
                block.valueAboveMin = v;
            }
            if (v > block.valueMax) {
                block.valueBelowMax = block.valueMax;
                block.valueMax = v;
                block.firstMax = i;
            } else if (v < block.valueMax && !(v <= block.valueBelowMax)) {
                block.valueBelowMax = v;
            }
        }
    }
    pyramid->mLevels.push_back(std::move(leaves));
    while (pyramid->mLevels.back().size() > 1) {
        const std::vector<Block>& below = pyramid->mLevels.back();
        // Example: 9 leaves give 2 blocks at the next level, then 1.
        std::vector<Block> level((below.size() + kFan - 1) / kFan);
        for (std::size_t b = 0; b < level.size(); ++b) {
            Block& block = level[b];
            const std::size_t from = b * kFan, to = std::min(below.size(), from + kFan);
            block = below[from];
            // Once a gap child is met the block is a gap, and its other fields are no longer read.
            for (std::size_t c = from + 1; c < to && !block.gap; ++c) {
                const Block& o = below[c];
                if (o.gap) {
                    block.gap = true;
                    break;
                }
                block.keyMin = std::min(block.keyMin, o.keyMin);
                block.keyMax = std::max(block.keyMax, o.keyMax);
                // Among equal extremes the earlier block's point stays, as a strict comparison
                // over the points keeps the first.
                if (o.valueMin < block.valueMin) {
                    // When o's minimum is lower, the new second lowest is the nearer of the
                    // block's old minimum and o's second lowest. Example: block minimum 4 and
                    // second 6, o minimum 2 and second 5 give nextAbove(2, 4, 5) = 4.
                    block.valueAboveMin = nextAbove(o.valueMin, block.valueMin, o.valueAboveMin);
                    block.valueMin = o.valueMin;
                    block.firstMin = o.firstMin;
                } else {
                    // Otherwise the block keeps its minimum, ties included. The second lowest
                    // becomes the lowest value above that minimum among the block's own second,
                    // o's minimum and o's second.
                    block.valueAboveMin = nextAbove(block.valueMin, block.valueAboveMin,
                                                    nextAbove(block.valueMin, o.valueMin, o.valueAboveMin));
                }
                if (o.valueMax > block.valueMax) {
                    block.valueBelowMax = nextBelow(o.valueMax, block.valueMax, o.valueBelowMax);
                    block.valueMax = o.valueMax;
                    block.firstMax = o.firstMax;
                } else {
                    block.valueBelowMax = nextBelow(block.valueMax, block.valueBelowMax,
                                                    nextBelow(block.valueMax, o.valueMax, o.valueBelowMax));
                }
            }
        }
        pyramid->mLevels.push_back(std::move(level));
    }
    return pyramid;
}

// The runs found so far, and the one open, as scanRuns keeps them.
struct CurvePyramid::RunWalk {
    RunWalk(const QCPCurveData* points, Linear key, Linear value, double lo, double hi, QVector<Run>& out)
        : points(points), key(key), value(value), lo(lo), hi(hi), out(out)
    {
    }
    const QCPCurveData* points;
    Linear key, value;
    double lo, hi;
    QVector<Run>& out;

    // inRun, column, r, lowest and highest describe the open run: lowest and highest are value
    // pixels, and r.low and r.high are their point indices.
    bool inRun = false;
    int column = 0;
    Run r;
    double lowest = 0, highest = 0;

    int columnOf(double keyPixel) const
    {
        // Keys left of lo all fall into column INT_MIN and keys right of hi into INT_MAX, so
        // points off either side group into runs marked out of view.
        return keyPixel < lo ? INT_MIN : (keyPixel > hi ? INT_MAX : int(std::floor(keyPixel)));
    }
    double keyPixel(double k) const { return key.offset + k * key.scale; }
    double valuePixel(double v) const { return value.offset + v * value.scale; }

    void flush(int at)
    {
        if (!inRun)
            return;
        // The run ends at the index passed in: the next run's first point, a cut point, or the end
        // of the range.
        r.end = at;
        r.column = column;
        r.inView = column != INT_MIN && column != INT_MAX;
        out.append(r);
        inRun = false;
    }
    // Points [first, last] in the column `col`, the lowest pixel `lowO` first reached at point
    // `low`, the highest `highO` at `high`.
    void take(int first, int last, int col, int low, double lowO, int high, double highO)
    {
        // Points in the open column extend the run. Only a strictly lower or higher pixel moves
        // the recorded point, so ties keep the earliest point.
        if (inRun && col == column) {
            r.last = last;
            if (lowO < lowest) {
                lowest = lowO;
                r.low = low;
            }
            if (highO > highest) {
                highest = highO;
                r.high = high;
            }
            return;
        }
        // A different column closes the open run at this new run's first point.
        flush(first);
        inRun = true;
        column = col;
        lowest = lowO;
        highest = highO;
        r.begin = r.first = first;
        r.last = last;
        r.low = low;
        r.high = high;
    }
    void point(int i)
    {
        const double c = keyPixel(points[i].key), o = valuePixel(points[i].value);
        // A point that maps to no number closes the open run and is recorded as a run with begin
        // equal to end, marking a break in the line.
        if (std::isnan(c) || std::isnan(o)) {
            flush(i);
            Run cut;
            cut.begin = cut.end = i;
            out.append(cut);
            return;
        }
        take(i, i, columnOf(c), i, o, i, o);
    }
};

void CurvePyramid::walk(int level, int index, int begin, int end, RunWalk& w) const
{
    // span is the number of points one block covers at this level: 64 at level 0 and 512 at level
    // 1.
    int span = kLeaf;
    for (int l = 0; l < level; ++l)
        span *= kFan;
    const int from = int(std::min<qint64>(qint64(index) * span, mCount));
    const int to = int(std::min<qint64>(qint64(from) + span, mCount));
    // Blocks lying wholly outside [begin, end) are skipped.
    if (to <= begin || from >= end)
        return;
    const Block& b = mLevels[std::size_t(level)][std::size_t(index)];
    // A block is taken whole only when it lies inside the range, has no gap, and its smallest and
    // largest keys map to one column; with a linear key mapping, all keys between them do too.
    if (from >= begin && to <= end && !b.gap) {
        const int col = w.columnOf(w.keyPixel(b.keyMin));
        if (col == w.columnOf(w.keyPixel(b.keyMax))) {
            // The lowest pixel is the lowest value's on a growing scale, the highest's on a
            // falling one; its first point is the first of that value only while no other value
            // of the block falls on the same pixel.
            const double minO = w.valuePixel(b.valueMin), maxO = w.valuePixel(b.valueMax);
            // If the next value maps to the same pixel as the extreme, an earlier point with that
            // other value could be the run's first at that pixel, so the block is split instead.
            const bool minClear = std::isnan(b.valueAboveMin) || w.valuePixel(b.valueAboveMin) != minO;
            const bool maxClear = std::isnan(b.valueBelowMax) || w.valuePixel(b.valueBelowMax) != maxO;
            if (minClear && maxClear) {
                // On a negative value scale the highest value gives the lowest pixel, so the roles
                // of firstMin and firstMax swap.
                if (w.value.scale > 0)
                    w.take(from, to - 1, col, b.firstMin, minO, b.firstMax, maxO);
                else
                    w.take(from, to - 1, col, b.firstMax, maxO, b.firstMin, minO);
                return;
            }
        }
    }
    // A leaf that cannot be taken whole is replayed point by point, limited to the range.
    if (level == 0) {
        for (int i = std::max(from, begin), last = std::min(to, end); i < last; ++i)
            w.point(i);
        return;
    }
    const int children = int(mLevels[std::size_t(level - 1)].size());
    // The children of block i are i·kFan … i·kFan + kFan − 1, cut at the size of the level below.
    for (int c = index * kFan, last = std::min(children, c + kFan); c < last; ++c)
        walk(level - 1, c, begin, end, w);
}

bool CurvePyramid::runs(const QCPCurveData* points, int begin, int end, Linear key, Linear value, double lo,
                        double hi, QVector<Run>& out) const
{
    const auto serves = [](const Linear& a) {
        return std::isfinite(a.offset) && std::isfinite(a.scale) && a.scale != 0;
    };
    // With a rejected mapping nothing is appended to out, and the caller gets false.
    if (!serves(key) || !serves(value) || std::isnan(lo) || std::isnan(hi))
        return false;
    // Out-of-range bounds are clamped to the points the pyramid was built from.
    begin = std::max(begin, 0);
    end = std::min(end, mCount);
    RunWalk w(points, key, value, lo, hi, out);
    if (begin < end) {
        const int top = int(mLevels.size()) - 1;
        // The top level holds a single block once of() has finished, so this visits the root.
        for (int i = 0; i < int(mLevels.back().size()); ++i)
            walk(top, i, begin, end, w);
    }
    // Closes the last open run at end; with begin >= end no run is open, so out is left unchanged.
    w.flush(end);
    return true;
}
