#pragma once

#include <QHash>
#include <QVector>

// A set of equally long columns of doubles: column 0 the x position along the trace,
// column 1 the probe height, column 2 (contour traces) the console height; micrometres.
using TraceData = QVector<QVector<double>>;

// True when both hold the very same column storage (shared copies), not merely equal values.
inline bool sameColumns(const TraceData& a, const TraceData& b)
{
    if (a.size() != b.size())
        return false;
    for (int c = 0; c < a.size(); ++c)
        if (a[c].constData() != b[c].constData() || a[c].size() != b[c].size())
            return false;
    return true;
}

// A hash of the columns' values in order, with their lengths: equal columns, equal hashes.
inline uint columnsHash(const TraceData& columns)
{
    uint seed = 0;
    for (const QVector<double>& column : columns)
        seed = qHashBits(column.constData(), size_t(column.size()) * sizeof(double), seed);
    return seed;
}
