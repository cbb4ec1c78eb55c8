#pragma once

#include <QVector>

#include <cstring>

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

// A hash of the columns' values in order, with their lengths: equal columns, equal hashes, and
// a changed, moved or exchanged value changes it all but surely. Four independent lanes of a
// multiply-rotate mix over the values' 64-bit patterns, so it runs at memory speed on one thread.
inline uint columnsHash(const TraceData& columns)
{
    constexpr quint64 kPrime = 0x9E3779B97F4A7C15ull;
    const auto mix = [](quint64 h, quint64 w) {
        h ^= w * 0xC2B2AE3D27D4EB4Full;
        h = (h << 31) | (h >> 33);
        return h * kPrime;
    };
    quint64 lane[4] = {1, 2, 3, 4};
    quint64 h = 0;
    for (const QVector<double>& column : columns) {
        const double* v = column.constData();
        const int n = column.size();
        int i = 0;
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k) {
                quint64 w;
                std::memcpy(&w, v + i + k, sizeof w);
                lane[k] = mix(lane[k], w);
            }
        for (; i < n; ++i) {
            quint64 w;
            std::memcpy(&w, v + i, sizeof w);
            lane[0] = mix(lane[0], w);
        }
        h = mix(h, quint64(n));
    }
    for (quint64 l : lane)
        h = mix(h, l);
    h ^= h >> 29;
    return uint(h ^ (h >> 32));
}
