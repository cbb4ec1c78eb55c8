/*
 * Implements the cut-off choice as small pure functions, with `run` looping through the caller's
 * hooks until a proposal repeats, fails or is refused.
 */
#include "cutoffchoice.h"

#include <cmath>
#include <cstdlib>

namespace CutoffChoice
{

double raOf(const ProfileParamValue& ra)
{
    if (ra.state != ProfileParamValue::Computed || ra.values.size() != 1)
        return 0.0;
    return roundedAsShown(ra.values.first());
}

QVector<int> allowedCutoffs(double length, const QVector<double>& table)
{
    QVector<int> allowed;
    for (double c : table) {
        // A fractional table entry is cut to a whole number, so 2.5 counts as 2.
        const int cutoff = int(c);
        // Length 1000 admits cut-off 250 (500 ≤ 1000) but not 800 (1600 > 1000).
        if (length >= 2.0 * cutoff)
            allowed << cutoff;
    }
    return allowed;
}

int proposeCutoff(int s, const QVector<int>& allowed, int current)
{
    if (allowed.contains(s))
        return s;
    if (allowed.isEmpty())
        return current;
    int best = allowed.first();
    for (int c : allowed) {
        // The strict comparison keeps the earlier entry on a tie: with s = 500 and allowed {250,
        // 750}, 250 stays.
        if (std::abs(c - s) < std::abs(best - s))
            best = c;
    }
    return best;
}

int cutoffIndex(int cutoff, const QVector<double>& table)
{
    for (int i = 0; i < table.size(); ++i) {
        if (int(table.at(i)) == cutoff)
            return i;
    }
    return -1;
}

QVector<int> run(int current, double length, const QVector<double>& table, const Hooks& hooks)
{
    QVector<int> tried;
    int c = current;
    const QVector<int> allowed = allowedCutoffs(length, table);
    for (;;) {
        tried << c;
        const double ra = hooks.ra(c);
        // NaN is checked separately, because `ra == 0` is false for NaN.
        if (ra == 0 || std::isnan(ra))
            return tried;
        const int s = proposeCutoff(hooks.standard(ra), allowed, c);
        // Starting from 800, a proposal of 2500 followed by one of 800 again stops the run here
        // instead of swinging back and forth.
        if (tried.contains(s) || !hooks.approve(s))
            return tried;
        const int k = cutoffIndex(s, table);
        if (k < 0)
            return tried;
        hooks.apply(k, s);
        c = s;
    }
}

} // namespace CutoffChoice
