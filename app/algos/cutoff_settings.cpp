/*
 * Forwards to the two-argument overload with the standard from the application settings.
 */
#include "cutoff.h"

#include "settings.h"

namespace Algos
{

int standardCutoff(double Ra)
{
    return standardCutoff(Ra, Settings::instance().standartisation_value);
}

} // namespace Algos
