#include "roughnesssearch.h"

#include "filters.h"

#include <cmath>

namespace
{

double lengthOf(const TraceData& profile)
{
    if (profile.size() < 2 || profile[0].size() < 2)
        return 0.0;
    return profile[0].last() - profile[0].first();
}

} // namespace

RoughnessSearch searchRoughnessCutoff(TraceData profile, const RoughnessParameter& parameter,
                                      const StandardCutoff& standardCutoff)
{
    RoughnessSearch search;
    double cutoff = 800.0;
    search.tried.append(cutoff);
    // Every pass adds a cut-off not tried before, from a fixed set: the bound only guards
    // against a standard function that invents new values.
    for (int pass = 0; pass < 16; ++pass) {
        if (!(cutoff > 0.0) || 2 * cutoff > lengthOf(profile))
            return search;
        profile = Algos::gaussFilter(profile, cutoff, Algos::shortCutoffFor(cutoff));
        const double v = parameter(profile, cutoff);
        if (!std::isfinite(v) || std::round(v * 10000) / 10000 == 0.0)
            return search;
        const double recommended = standardCutoff(v);
        if (recommended == cutoff || search.tried.contains(recommended)) {
            search.found = true;
            search.value = v;
            search.cutoff = cutoff;
            return search;
        }
        if (!(recommended > 0.0))
            return search; // an unknown standard: no cut-off to go on with
        cutoff = recommended;
        search.tried.append(recommended);
    }
    return search;
}
