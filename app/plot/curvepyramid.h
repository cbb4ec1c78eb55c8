#pragma once

#include "polylinedecimation.h"

#include <qcustomplot.h>

#include <QVector>

#include <memory>
#include <vector>

// The extremes of a long curve's points by blocks, in a tree of blocks of blocks, made once where
// the points are made (on a worker) and kept with them: the runs of the line at any scale
// (PolylineDecimation::scanRuns) are then found from the blocks a pixel column's edges cut, not
// from every point: exactly the runs of the pass over the points, the same point kept among
// equal ones.
class CurvePyramid
{
public:
    static constexpr int kLeaf = 64; // points in a block of the lowest level
    static constexpr int kFan = 8;   // blocks in a block of the level above

    // The blocks of these points; null without points.
    static std::shared_ptr<const CurvePyramid> of(const QCPCurveDataContainer& data);

    int points() const { return mCount; }

    // One axis's pixel mapping of a linear scale: offset + coordinate · scale (as the curve maps
    // its points).
    struct Linear {
        double offset = 0, scale = 1;
    };
    // The runs of points [begin, end) of `points` (those it was made of), in order, appended to
    // `out` as PolylineDecimation::scanRuns finds them for the pixel points (key, value) mapped so
    // (the key along the columns, `lo` … `hi` the columns in view). False, with nothing given,
    // for a mapping it does not serve (a scale of 0 or one that is no number).
    bool runs(const QCPCurveData* points, int begin, int end, Linear key, Linear value, double lo, double hi,
              QVector<PolylineDecimation::Run>& out) const;

private:
    struct Block {
        // Of the block's points, read only while none of them has a key or value that is no number.
        double keyMin = 0, keyMax = 0;
        double valueMin = 0, valueMax = 0;
        // The next value above the lowest and below the highest (no number: none).
        double valueAboveMin = 0, valueBelowMax = 0;
        int firstMin = 0, firstMax = 0; // the first point with the lowest and the highest value
        bool gap = false;               // a key or a value that is no number among the points
    };
    struct RunWalk;
    void walk(int level, int index, int begin, int end, RunWalk& w) const;

    std::vector<std::vector<Block>> mLevels; // [0]: blocks of kLeaf points
    int mCount = 0;
};
