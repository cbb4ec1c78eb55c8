/*
 * Picks a cut-off by scanning the chosen standard's four ascending Ra bounds and returning the
 * cut-off of the first bound Ra lies below, or the fifth beyond them.
 */
#include "cutoff.h"

namespace Algos
{

int standardCutoff(double Ra, int standard)
{
    static const double gostBounds[4] = {0.025, 0.4, 3.2, 12.5};
    static const double isoBounds[4] = {0.02, 0.1, 2, 10};
    static const int cutoffs[5] = {80, 250, 800, 2500, 8000};

    const double* bounds = nullptr;
    if (standard == ST_GOST_2789_73)
        bounds = gostBounds;
    else if (standard == ST_ISO_4288)
        bounds = isoBounds;
    else
        return 0;
    for (int i = 0; i < 4; ++i)
        if (Ra < bounds[i])
            return cutoffs[i];
    return cutoffs[4];
}

} // namespace Algos
