/*
 * Decides which trace a cut lands on by testing whether the selected trace's height range overlaps
 * the picked curve's.
 */
#include "cuttarget.h"

#include <algorithm>

int cutTarget(const QVector<CutCandidate>& candidates, int picked, int selected)
{
    if (picked < 0 || selected == picked)
        return picked;
    const auto find = [&](int id) {
        return std::find_if(candidates.cbegin(), candidates.cend(),
                            [id](const CutCandidate& c) { return c.id == id; });
    };
    const auto p = find(picked);
    const auto s = find(selected);
    if (p == candidates.cend() || s == candidates.cend())
        return picked;
    // Closed ranges: [0, 1] and [1, 2] share 1 and count as overlapping.
    const bool overlap = s->low <= p->high && p->low <= s->high;
    return overlap ? selected : picked;
}
